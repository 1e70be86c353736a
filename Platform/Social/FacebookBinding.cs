using System;
using System.Runtime.InteropServices;

// The Facebook calls of the social plug-ins. The stand-in behind them keeps
// a local session and an outbox of posts; answers come back as events of
// FacebookManager.
public static class FacebookBinding
{
	[DllImport("__Internal")] static extern void _facebookInit(string applicationId);
	[DllImport("__Internal")] [return: MarshalAs(UnmanagedType.I1)] static extern bool _facebookIsLoggedIn();
	[DllImport("__Internal")] static extern string _facebookGetFacebookAccessToken();
	[DllImport("__Internal")] static extern void _facebookLogin();
	[DllImport("__Internal")] static extern void _facebookLoginWithRequestedPermissions(string permissions);
	[DllImport("__Internal")] static extern void _facebookLogout();
	[DllImport("__Internal")] static extern void _facebookGetLoggedinUsersName();
	[DllImport("__Internal")] static extern void _facebookPostMessage(string message);
	[DllImport("__Internal")] static extern void _facebookPostMessageWithLink(string message, string link, string linkName);
	[DllImport("__Internal")] static extern void _facebookPostMessageWithLinkAndLinkToImage(string message, string link, string linkName, string linkToImage, string caption);
	[DllImport("__Internal")] static extern void _facebookPostImage(string path, string caption);
	[DllImport("__Internal")] static extern void _facebookGetFriends();

	public static void init(string applicationId)
	{
		FacebookManager.Ensure();
		_facebookInit(applicationId ?? "");
	}

	public static bool isLoggedIn()
	{
		return _facebookIsLoggedIn();
	}

	public static string getAccessToken()
	{
		return _facebookGetFacebookAccessToken() ?? "";
	}

	public static void login()
	{
		FacebookManager.Ensure();
		_facebookLogin();
	}

	public static void loginWithRequestedPermissions(string[] permissions)
	{
		FacebookManager.Ensure();
		_facebookLoginWithRequestedPermissions(string.Join(",", permissions ?? new string[0]));
	}

	public static void logout()
	{
		FacebookManager.Ensure();
		_facebookLogout();
	}

	public static void getLoggedinUsersName()
	{
		FacebookManager.Ensure();
		_facebookGetLoggedinUsersName();
	}

	public static void postMessage(string message)
	{
		FacebookManager.Ensure();
		_facebookPostMessage(message ?? "");
	}

	public static void postMessageWithLink(string message, string link, string linkName)
	{
		FacebookManager.Ensure();
		_facebookPostMessageWithLink(message ?? "", link ?? "", linkName ?? "");
	}

	public static void postMessageWithLinkAndLinkToImage(string message, string link, string linkName, string linkToImage, string caption)
	{
		FacebookManager.Ensure();
		_facebookPostMessageWithLinkAndLinkToImage(message ?? "", link ?? "", linkName ?? "", linkToImage ?? "", caption ?? "");
	}

	public static void postImage(string path, string caption)
	{
		FacebookManager.Ensure();
		_facebookPostImage(path ?? "", caption ?? "");
	}

	public static void getFriends()
	{
		FacebookManager.Ensure();
		_facebookGetFriends();
	}
}
