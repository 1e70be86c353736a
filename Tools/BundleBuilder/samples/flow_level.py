#!/usr/bin/env python3
"""Makes the sample bundle's level 0 the game's: the screen flow's objects.

    python3 Tools/BundleBuilder/samples/flow_level.py Tools/BundleBuilder/samples/game/bundle.json

Level 0 loses the demo scene (path ids 100 ... 334, which the player's tests
play from samples/game/demo.json) and the HUD objects of an earlier layout
(path ids 3300 ... 3542 but the achievements and their popup, which stay,
switched on), and gains, at path ids 7000 ... 7499: the controller object
("Mode Controller": CModeController and CGameManager), the main camera
(tagged, with CTiltCamera and the colour-offset effect, switched off until a
pause), the overlay camera (the play screen's layer 8 alone) and the
backdrop camera (off until play asks for them), the touch-input object with
its two targets (tag "Player", box colliders), and the scripts' MonoScript
entries. In the level's shared assets: the two board prefabs with the HUD
and the board's frame inside (path ids 7500 ... 7899), the frame's two
looks, the play screen's five pages and the loader (8000 ... 8999). The
build settings list levels 0 ... 9 (level 9: the camera picture's room the
AR game loads, with the AR target and the cube's seat on it; the main
camera carries the AR kit's components, switched off), and the player
starts in landscape left. Entries an earlier
run wrote are replaced, so the script can be run again after a change.
"""
import json
import re
import sys

FIRST, LAST = 7000, 7499
DEMO_FIRST, DEMO_LAST = 100, 334
SCRIPTS = [  # path id, class, namespace, assembly
    (7000, "CModeController", "", "KorvoGame.dll"),
    (7001, "CGameManager", "", "KorvoGame.dll"),
    (7002, "CTiltCamera", "", "KorvoGame.dll"),
    (7003, "CTouchInput", "", "KorvoGame.dll"),
    (7004, "ColorOffsetEffect", "", "Assembly-CSharp-firstpass.dll"),
    (7006, "UICameraLayers", "KorvoToolkit", "Assembly-CSharp-firstpass.dll"),
    (7007, "TrackerBehaviour", "", "Assembly-CSharp-firstpass.dll"),
    (7008, "CameraDeviceBehaviour", "", "Assembly-CSharp-firstpass.dll"),
    (7009, "VideoBackgroundBehaviour", "", "Assembly-CSharp-firstpass.dll"),
    (7090, "CARErrorScreen", "", "KorvoGame.dll"),
    (7091, "CTrackerHandler", "", "KorvoGame.dll"),
    # Listed for the by-name look-ups of level 9's target.
    (7092, "TrackableBehaviour", "", "Assembly-CSharp-firstpass.dll"),
    (7093, "CTrackableHandler", "", "KorvoGame.dll"),
]
# Every layer but the play screen's (8), and the play screen's with the one
# the AR game moves the pause button and the overlay strip to (9).
WORLD_LAYERS, SCREEN_LAYERS = 0xFFFFFFFF & ~(1 << 8), (1 << 8) | (1 << 9)
SHADER = 7005
MAIN_CAMERA_TAG, PLAYER_TAG = 5, 6
CAMERA_PICTURE_LEVEL = "Assets/Camera Picture.unity"


def ref(pid):
    return {"m_FileID": 0, "m_PathID": pid}


def game_object(pid, name, components, tag=None, active=1):
    fields = {"m_Name": name, "m_IsActive": active,
              "m_Component": [{"first": cls, "second": ref(c)} for cls, c in components]}
    if tag is not None:
        fields["m_Tag"] = tag
    return {"class": "GameObject", "pathID": pid, "fields": fields}


def transform(pid, owner, position=None, scale=None):
    fields = {"m_GameObject": ref(owner)}
    if position:
        fields["m_LocalPosition"] = dict(zip("xyz", position))
    if scale:
        fields["m_LocalScale"] = dict(zip("xyz", scale))
    return {"class": "Transform", "pathID": pid, "fields": fields}


def behaviour(pid, owner, script, enabled=1, **fields):
    f = {"m_GameObject": ref(owner), "m_Enabled": enabled, "m_Script": ref(script)}
    f.update(fields)
    return {"class": "MonoBehaviour", "pathID": pid, "fields": f}


def camera(pid, owner, enabled, clear, depth, colour=(0.0, 0.0, 0.0), layers=None):
    fields = {"m_GameObject": ref(owner), "m_Enabled": enabled, "m_ClearFlags": clear, "m_Depth": depth,
              "m_BackGroundColor": {"r": colour[0], "g": colour[1], "b": colour[2], "a": 1}}
    if layers is not None:
        fields["m_CullingMask"] = {"m_Bits": layers}
    return {"class": "Camera", "pathID": pid, "fields": fields}


def signed(mask):
    return mask - (1 << 32) if mask >= 1 << 31 else mask


def flow_objects():
    objects = [{"class": "MonoScript", "pathID": pid, "fields": {
        "m_Name": cls, "m_ClassName": cls, "m_Namespace": ns, "m_AssemblyName": assembly}}
        for pid, cls, ns, assembly in SCRIPTS]
    objects.append({"class": "Shader", "pathID": SHADER,
                    "shaderFile": "../../../../managed/effects/Shaders/ColorOffset.shader"})
    # The controller and the game manager share the object the flow starts from.
    objects += [game_object(7010, "Mode Controller", [(4, 7011), (114, 7012), (114, 7013)]),
                transform(7011, 7010), behaviour(7012, 7010, 7000), behaviour(7013, 7010, 7001)]
    # The main camera: 10 units before the menu, which then fits the picture
    # (the flow moves it when a screen is entered); the pause switches the
    # colour offset on.
    # The toolkit casts the pointer's ray through each camera against the
    # layers it draws.
    # The AR kit's components wait switched off until the AR game enables
    # them (the video background draws only while the tracker runs).
    ar = [(7080, 7007, 0), (7081, 7008, 0), (7082, 7009, 1), (7083, 7090, 0), (7084, 7091, 0)]
    objects += [game_object(7020, "Main Camera", [(4, 7021), (20, 7022), (114, 7023), (114, 7024), (114, 7025)]
                            + [(114, pid) for pid, _, _ in ar], tag=MAIN_CAMERA_TAG),
                transform(7021, 7020, position=(0, 0, -10)),
                camera(7022, 7020, 1, 2, 0, (0.19, 0.3, 0.47), WORLD_LAYERS),
                behaviour(7023, 7020, 7002),
                behaviour(7024, 7020, 7004, enabled=0, shader=ref(SHADER)),
                behaviour(7025, 7020, 7006, m_Layers=signed(WORLD_LAYERS))]
    objects += [behaviour(pid, 7020, script, enabled=on) for pid, script, on in ar]
    # Drawn over the board while playing (the play screen's layer alone, so
    # the pause's colour offset leaves the menu as it is), and behind it at
    # low detail.
    objects += [game_object(7030, "Overlay Camera", [(4, 7031), (20, 7032), (114, 7033)]),
                transform(7031, 7030, position=(0, 0, -10)), camera(7032, 7030, 0, 3, 1, layers=SCREEN_LAYERS),
                behaviour(7033, 7030, 7006, m_Layers=SCREEN_LAYERS),
                game_object(7040, "Backdrop Camera", [(4, 7041), (20, 7042)]),
                transform(7041, 7040, position=(0, 0, -10)), camera(7042, 7040, 0, 2, -1)]
    # Touch picking: the input object and its two targets.
    objects += [game_object(7050, "Touch Input", [(4, 7051), (114, 7052)]),
                transform(7051, 7050), behaviour(7052, 7050, 7003)]
    for n, name in enumerate(["Touch Target A", "Touch Target B"]):
        go = 7060 + 10 * n
        objects += [game_object(go, name, [(4, go + 1), (65, go + 2)], tag=PLAYER_TAG),
                    transform(go + 1, go, position=(-1.5 + 3 * n, 0, 2)),
                    {"class": "BoxCollider", "pathID": go + 2, "fields": {
                        "m_GameObject": ref(go), "m_Enabled": 1, "m_Size": {"x": 1, "y": 1, "z": 1}}}]
    return objects


BOARD_SCRIPTS = [(7500, "CColorManager"), (7501, "CEffectManager"), (7502, "CPopupManager"),
                 (7503, "CCubeManager"), (7504, "CCubeRotator")]
# The two board prefabs (resources "screens/board" and "screens/board large",
# the second for the first two iPad generations): the colour, effect and
# popup managers, the cube with its manager and rotator, and a light.
BOARDS = [("screens/board", 7510, 1.0), ("screens/board large", 7610, 1.2)]


def board_prefab(root, cube_scale):
    objects = []
    children = []
    parts = [("Colours", 7500, None), ("Effects", 7501, None), ("Popups", 7502, None),
             ("Cube", 7503, 7504), ("Sun", None, None)]
    for n, (name, script, second) in enumerate(parts):
        go = root + 10 * (n + 1)
        components = [(4, go + 1)]
        if script is not None:
            components.append((114, go + 2))
        if second is not None:
            components.append((114, go + 3))
        if name == "Sun":
            components.append((108, go + 2))
        objects.append(game_object(go, name, components))
        t = transform(go + 1, go, scale=(cube_scale,) * 3 if name == "Cube" else None)
        t["fields"]["m_Father"] = ref(root + 1)
        objects.append(t)
        children.append(ref(go + 1))
        if script is not None:
            objects.append(behaviour(go + 2, go, script))
        if second is not None:
            objects.append(behaviour(go + 3, go, second))
        if name == "Sun":
            objects.append({"class": "Light", "pathID": go + 2, "fields": {
                "m_GameObject": ref(go), "m_Enabled": 1, "m_Type": 1,
                "m_Color": {"r": 1, "g": 1, "b": 1, "a": 1}, "m_Intensity": 0.5}})
    objects.insert(0, game_object(root, "Board", [(4, root + 1)]))
    top = transform(root + 1, root)
    top["fields"]["m_Children"] = children
    objects.insert(1, top)
    return objects


def shared_objects():
    objects = [{"class": "MonoScript", "pathID": pid, "fields": {
        "m_Name": cls, "m_ClassName": cls, "m_Namespace": "", "m_AssemblyName": "KorvoGame.dll"}}
        for pid, cls in BOARD_SCRIPTS]
    for n, (_, root, scale) in enumerate(BOARDS):
        board = board_prefab(root, scale)
        top = board[1]
        hud = Nodes(7720 + 80 * n, 7779 + 80 * n)
        hud_parts(hud, {"transform": root + 1, "fields": top["fields"]})
        objects += board + hud.objects
    return objects


# The printed target the AR game tracks (as the kit's scenario names it) and
# the cube's seat on it: the 1 x 1 target lies in its local x-z plane, the
# cube (4 units across) scaled to 1.6 stands on it, its front face up.
AR_TARGET_SCRIPTS = [(290, "TrackableBehaviour", "Assembly-CSharp-firstpass.dll"),
                     (291, "CTrackableHandler", "KorvoGame.dll")]
AR_TARGET_NAME = "Target"
AR_CUBE_SCALE = 0.4


def camera_picture_level(room):
    """Level 9: the first room's layout under its own dark materials, and
    below its root the AR target ("AR Target": the kit's trackable and the
    game's handler, switched off until the AR game enables it) with the
    anchor the game puts the board's cube on ("Cube Anchor")."""
    level = json.loads(json.dumps(room))
    for o in level["objects"]:
        if o["class"] == "Material":
            o["fields"]["m_Name"] = o["fields"]["m_Name"].replace("Room 1", "Camera Picture")
            colour = o["fields"]["m_SavedProperties"]["m_Colors"][0]["second"]
            for c in "rgb":
                colour[c] = round(colour[c] * 0.3, 3)
    # The level's own script entries (the bundle tool reads a script's fields
    # from the file that holds its behaviour).
    level["objects"] += [{"class": "MonoScript", "pathID": pid, "fields": {
        "m_Name": cls, "m_ClassName": cls, "m_Namespace": "", "m_AssemblyName": assembly}}
        for pid, cls, assembly in AR_TARGET_SCRIPTS]
    root = next(o for o in level["objects"] if o["class"] == "Transform" and "m_Father" not in o["fields"])
    root["fields"]["m_Children"].append(ref(301))
    half = 2.0 * AR_CUBE_SCALE
    level["objects"] += [
        game_object(300, "AR Target", [(4, 301), (114, 302), (114, 303)]),
        {"class": "Transform", "pathID": 301, "fields": {"m_GameObject": ref(300), "m_Father": ref(root["pathID"]),
                                                         "m_Children": [ref(311)]}},
        {"class": "MonoBehaviour", "pathID": 302, "fields": {"m_GameObject": ref(300), "m_Enabled": 1,
         "m_Script": ref(290), "m_TrackableName": AR_TARGET_NAME}},
        {"class": "MonoBehaviour", "pathID": 303, "fields": {"m_GameObject": ref(300), "m_Enabled": 0,
         "m_Script": ref(291)}},
        game_object(310, "Cube Anchor", [(4, 311)]),
        {"class": "Transform", "pathID": 311, "fields": {
            "m_GameObject": ref(310), "m_Father": ref(301), "m_LocalPosition": {"x": 0, "y": half, "z": 0},
            # A quarter turn about x: the cube's front (-z) along the target's normal (+y).
            "m_LocalRotation": {"x": 0.70710678, "y": 0, "z": 0, "w": 0.70710678},
            "m_LocalScale": {"x": AR_CUBE_SCALE, "y": AR_CUBE_SCALE, "z": AR_CUBE_SCALE}}},
    ]
    return level


# --- The screens in the shared assets (path ids 7700 ... 7999 and 8000 ... 8999) ---

SHARED_FONT_MATERIAL, SHARED_GLYPHS = 3012, 3014  # "Popup Font"
MENU_FONT_MATERIAL, MENU_GLYPHS = 6026, 6027  # "Menu Font"
MENU_ATLAS = 6022
SPRITE_SHADER = 6020
TILE_QUAD = 60
# The play screen's layer: the overlay camera draws it (after the main
# camera's image effect) and the toolkit casts the pointer's ray through it.
SCREEN_LAYER = 8
SCREEN_SCRIPTS = [(7700, "CHUD", "", "KorvoGame.dll"), (7701, "CFlashEffect", "", "KorvoGame.dll"),
                  (7702, "CPlayMenu", "", "KorvoGame.dll"), (7703, "CGameMenuPage", "", "KorvoGame.dll"),
                  (7704, "CGameMenuButton", "", "KorvoGame.dll"), (7705, "CGameMenuSlider", "", "KorvoGame.dll"),
                  (7706, "CGameScoreTable", "", "KorvoGame.dll"),
                  (7707, "UICameraLayers", "KorvoToolkit", "Assembly-CSharp-firstpass.dll")]
SHARED_SCRIPT = {"UISprite": 6001, "UIButton": 6002, "UISlider": 6004, "UISpriteText": 3}
for _pid, _cls, _ns, _asm in SCREEN_SCRIPTS:
    SHARED_SCRIPT[_cls] = _pid
# The board frame's two looks: the plain kinds' and the timed kinds'
# ("materials/timed frame", which the controller puts on "Board Frame").
FRAME_TEXTURE, FRAME_MATERIAL, TIMED_FRAME_MATERIAL, TIMED_FRAME_TEXTURE = 7710, 7711, 7712, 7713
# The HUD objects of the level that stay there: the achievements and their popup.
HUD_KEPT = {3290, 3291, 3292, 3293, 3310, 3311, 3312, 3530, 3531, 3532, 3540, 3541, 3542}
HUD_FIRST, HUD_LAST = 3300, 3542


def sref(pid):
    """A reference inside the shared assets (the file itself)."""
    return {"m_FileID": 0, "m_PathID": pid}


def vec(v):
    return dict(zip("xyz", v))


class Nodes:
    """Game objects with transforms, renderers and scripts, at path ids from
    a range of its own; references are file-local."""

    def __init__(self, first, last, layer=0):
        self.next, self.last, self.layer = first, last, layer
        self.objects = []

    def ids(self, n):
        first = self.next
        self.next += n
        if self.next > self.last + 1:
            raise SystemExit("path ids run past %d" % self.last)
        return first

    def node(self, name, parent, position, scripts=(), renderer=None, mesh=None, scale=None, active=1):
        """renderer = (material, enabled); scripts = [(class, fields, enabled)]."""
        count = 2 + (1 if mesh is not None else 0) + (1 if renderer else 0) + len(scripts)
        go = self.ids(count)
        fields = {"m_GameObject": sref(go), "m_LocalPosition": vec(position), "m_Children": []}
        if scale:
            fields["m_LocalScale"] = vec(scale)
        if parent:
            fields["m_Father"] = sref(parent["transform"])
            parent["fields"]["m_Children"].append(sref(go + 1))
        components = [{"first": 4, "second": sref(go + 1)}]
        objects = [None, {"class": "Transform", "pathID": go + 1, "fields": fields}]
        at = go + 2
        if mesh is not None:
            components.append({"first": 33, "second": sref(at)})
            objects.append({"class": "MeshFilter", "pathID": at, "fields": {"m_GameObject": sref(go), "m_Mesh": sref(mesh)}})
            at += 1
        if renderer:
            components.append({"first": 23, "second": sref(at)})
            objects.append({"class": "MeshRenderer", "pathID": at, "fields": {
                "m_GameObject": sref(go), "m_Enabled": renderer[1], "m_Materials": [sref(renderer[0])]}})
            at += 1
        behaviours = []
        for cls, values, *enabled in scripts:
            components.append({"first": 114, "second": sref(at)})
            body = {"m_GameObject": sref(go), "m_Enabled": enabled[0] if enabled else 1, "m_Script": sref(SHARED_SCRIPT[cls])}
            body.update(values)
            objects.append({"class": "MonoBehaviour", "pathID": at, "fields": body})
            behaviours.append(at)
            at += 1
        objects[0] = {"class": "GameObject", "pathID": go, "fields": {
            "m_Name": name, "m_IsActive": active, "m_Layer": self.layer, "m_Component": components}}
        self.objects.extend(objects)
        return {"go": go, "transform": go + 1, "fields": fields, "behaviours": behaviours}

    def behaviour(self, pid):
        return next(o for o in self.objects if o["pathID"] == pid)

    def text(self, name, parent, position, text, size, alignment=1, font=(SHARED_FONT_MATERIAL, SHARED_GLYPHS)):
        return self.node(name, parent, position, [("UISpriteText", {
            "m_Text": text, "m_Glyphs": sref(font[1]), "m_Material": sref(font[0]),
            "m_CharacterSize": size, "m_Alignment": alignment})], renderer=(font[0], 1))


RESULTS_LABELS = ("Best combo\nCorner triples\nFour matches\nFive matches\nSix matches\nBest cascade\n\nTotal\n"
                  "Turn points\nTargets\nOvershoot")
RESULT_SPECIALS = ["Results Corners", "Results Rings", "Results Lines", "Results Recolours", "Results Faces",
                   "Results Bands", "Results Opposites", "Results All"]


def hud_parts(nodes, board):
    """The HUD inside a board: its texts, bars, result panels, the low-detail
    backdrops, the flash and the board's frame (the timed kinds swap its
    material)."""
    nodes.node("HUD", board, (0, 0, 0), [("CHUD", {})])
    for name, x, text, alignment in [("HUD Score", -3.0, "0", 0), ("HUD Round", 0, "1 - 1", 1), ("HUD Timer", 3.0, "2:00", 2)]:
        nodes.text(name, board, (x, 4.4, -1), text, 0.012, alignment)
    for name, x, material in [("HUD Score Bar", -1.6, 3212), ("HUD Timer Bar", 1.6, 3213)]:
        nodes.node(name, board, (x, 3.9, -1), mesh=TILE_QUAD, renderer=(material, 1), scale=(3.5, 0.35, 1))
    nodes.node("HUD Left", board, (-3.2, 0, -1))
    nodes.node("HUD Right", board, (3.2, 0, -1))
    nodes.node("Backdrop A", board, (0, 0, 12), mesh=TILE_QUAD, renderer=(3220, 1), scale=(40, 25, 1))
    nodes.node("Backdrop B", board, (0, 0, 12.1), mesh=TILE_QUAD, renderer=(3221, 1), scale=(40, 25, 1))
    nodes.node("Flash", board, (0, 0, -3), [("CFlashEffect", {}, 0)], mesh=TILE_QUAD, renderer=(3214, 0), scale=(30, 20, 1))
    nodes.node("Board Frame", board, (0, 0, 3), mesh=TILE_QUAD, renderer=(FRAME_MATERIAL, 1), scale=(14, 14, 1))


def frame_assets():
    """The frame ring around the cube (the sprite shader tints by the vertex
    colour, which the quad lacks, so each look has a texture of its own)."""
    def texture(pid, name, colour):
        return {"class": "Texture2D", "pathID": pid, "fields": {"m_Name": name,
                "m_TextureSettings": {"m_FilterMode": 1, "m_Aniso": 1, "m_MipBias": 0, "m_WrapMode": 1}},
                "image": {"generate": {"pattern": "symbol", "shape": "frame", "width": 64, "height": 64,
                                       "colors": [colour + [255], [0, 0, 0, 0]]}, "format": "RGBA32", "mipmap": False}}

    def material(pid, name, texture_id):
        return {"class": "Material", "pathID": pid, "fields": {"m_Name": name, "m_Shader": sref(SPRITE_SHADER), "m_SavedProperties": {
            "m_TexEnvs": [{"first": {"name": "_MainTex"}, "second": {"m_Texture": sref(texture_id), "m_Scale": {"x": 1, "y": 1},
                                                                    "m_Offset": {"x": 0, "y": 0}}}],
            "m_Floats": [], "m_Colors": [{"first": {"name": "_Color"}, "second": {"r": 1, "g": 1, "b": 1, "a": 1}}]}}}
    return [texture(FRAME_TEXTURE, "Board Frame", [140, 180, 240]), texture(TIMED_FRAME_TEXTURE, "Timed Frame", [240, 150, 60]),
            material(FRAME_MATERIAL, "Board Frame", FRAME_TEXTURE), material(TIMED_FRAME_MATERIAL, "Timed Frame", TIMED_FRAME_TEXTURE)]


# The play screen's pages and their buttons: (name, x, y, slides). A button
# at x = 0 leaves downwards, the others sideways by the sign of x.
# The resume, back and continue buttons share the name "Resume"; the
# caption says which it is.
PLAY_PAGES = [
    ("PagePlaying", [("Pause", 2.0, 1.45, 0, "II")]),
    ("PagePaused", [("Resume", 0, 1.0, 1, "Resume"), ("Quit", -0.9, 0.35, 0, "Quit"), ("Options", 0.9, 0.35, 1, "Options"),
                    ("Achievements", -0.9, -0.3, 0, "Achievements"), ("Leaderboard", 0.9, -0.3, 1, "Scores")]),
    ("PageOptions", [("Resume", 0, -1.35, 1, "Back")]),
    ("PageGameOver", [("Quit", -1.2, -1.35, 0, "Quit"), ("Replay", 0, -1.35, 1, "Replay"), ("Share", 1.2, -1.35, 0, "Share")]),
    ("PageResults", [("Resume", 0, -1.4, 1, "Continue")]),
]
BUTTON_WIDTH, BUTTON_HEIGHT = 1.5, 0.42
# The options page's sliders: object name, height, kind (music, effects, tilt sensitivity).
PLAY_SLIDERS = [("Music Slider", 0.9, 0), ("Effects Slider", 0.3, 1), ("RotationSensitivity", -0.3, 2)]
def button(nodes, name, parent, x, y, slides, caption):
    width = 0.5 if name == "Pause" else BUTTON_WIDTH
    b = nodes.node(name, parent, (x, y, 0), [("UIButton", {"width": width, "height": BUTTON_HEIGHT}),
                                               ("CGameMenuButton", {"m_Slides": slides, "m_Sound": 1})],
                   renderer=(MENU_ATLAS, 1))
    nodes.text(name + " Caption", b, (0, 0.07, -0.02), caption, 0.0038, font=(MENU_FONT_MATERIAL, MENU_GLYPHS))
    return b


def play_screen():
    """"screens/play": CPlayMenu over five pages in front of the overlay
    camera (a page's home is 7 units before the screen's root: 3 units from
    the camera), the recalibrate button and sensitivity slider on the options
    page, the score table and final score on the game-over page, the round's
    results texts on the results page, the overlay strip and the backdrop the
    menu switches off."""
    nodes = Nodes(8000, 8899, SCREEN_LAYER)
    root = nodes.node("Play Screen", None, (0, 0, 0), [("CPlayMenu", {})])
    backdrop = nodes.node("Play Backdrop", root, (0, 0, -6), [("UISprite", {"width": 6, "height": 4})], renderer=(MENU_ATLAS, 1))
    overlay = nodes.node("Play Overlay", root, (0, 0, -6.5))
    nodes.node("Play Overlay Strip", overlay, (0, 1.62, 0), [("UISprite", {"width": 4.6, "height": 0.1})],
               renderer=(MENU_ATLAS, 1))
    table = None
    for name, buttons in PLAY_PAGES:
        # The playing page starts at home; the menu sends the others away.
        page = nodes.node(name, root, (0, 0, -7) if name == "PagePlaying" else (0, 20, 0), [("CGameMenuPage", {})])
        made = [ref_behaviour(button(nodes, *b), 1) for b in [(n, page, x, y, sl, c) for n, x, y, sl, c in buttons]]
        values = {"m_Buttons": made, "m_Sliders": [], "m_Items": []}
        if name == "PageOptions":
            for slider_name, y, kind in PLAY_SLIDERS:
                s = nodes.node(slider_name, page, (0, y, 0), [
                    ("UISlider", {"width": 2.4, "height": 0.3, "m_KnobWidth": 0.3, "m_KnobHeight": 0.3}),
                    ("CGameMenuSlider", {"m_Kind": kind})], renderer=(MENU_ATLAS, 1))
                nodes.text(slider_name + " Caption", s, (-1.35, 0.08, -0.02),
                           ["Music", "Effects", "Tilt"][kind], 0.0045, 2, (MENU_FONT_MATERIAL, MENU_GLYPHS))
                values["m_Sliders"].append(ref_behaviour(s, 1))
            rec = nodes.node("Play Recalibrate", page, (1.6, -0.85, 0), [
                ("UIButton", {"width": 1.1, "height": 0.35}), ("CGameMenuButton", {"m_Sound": 2})], renderer=(MENU_ATLAS, 1))
            nodes.text("Play Recalibrate Caption", rec, (0, 0.06, -0.02), "Calibrate", 0.0035,
                       font=(MENU_FONT_MATERIAL, MENU_GLYPHS))
        if name == "PageGameOver":
            nodes.text("Final Score", page, (0, 1.2, 0), "", 0.008)
            table = nodes.node("Play Score Table", page, (0, 0.3, 0), [("CGameScoreTable", {})])
        if name == "PageResults":
            nodes.text("Results Labels", page, (-0.9, 1.3, 0), RESULTS_LABELS, 0.0035, 0)
            nodes.text("Results Values", page, (0.9, 1.3, 0), "", 0.0035, 2)
            for n, special in enumerate(RESULT_SPECIALS):
                nodes.text(special, page, (-1.4 + 0.4 * n, -0.8, 0), "0", 0.0035)
        nodes.behaviour(page["behaviours"][0])["fields"].update(values)
    nodes.behaviour(root["behaviours"][0])["fields"].update({
        "m_Renderer": sref(backdrop["go"] + 2), "m_ScoreTable": ref_behaviour(table, 0)})
    return nodes.objects, root["go"]


def ref_behaviour(node, n):
    return sref(node["behaviours"][n])


def loader():
    """"screens/loader": a card with "Loading" before the main camera's
    neutral view (0, 100, -10), shown while the flow waits."""
    nodes = Nodes(8900, 8999)
    root = nodes.node("Loader", None, (0, 100, 0), [("UISprite", {"width": 3, "height": 1})], renderer=(MENU_ATLAS, 1))
    nodes.text("Loader Caption", root, (0, 0.15, -0.05), "Loading", 0.012, font=(MENU_FONT_MATERIAL, MENU_GLYPHS))
    return nodes.objects, root["go"]


def screen_objects():
    """The shared assets' screens and what they use: the HUD in each board
    (added to the boards' roots), the frame's materials, the play screen and
    the loader; with their container entries."""
    objects = [{"class": "MonoScript", "pathID": pid, "fields": {
        "m_Name": cls, "m_ClassName": cls, "m_Namespace": ns, "m_AssemblyName": assembly}}
        for pid, cls, ns, assembly in SCREEN_SCRIPTS]
    objects += frame_assets()
    play, play_root = play_screen()
    load, loader_root = loader()
    objects += play + load
    container = [("screens/play", play_root), ("screens/loader", loader_root),
                 ("materials/timed frame", TIMED_FRAME_MATERIAL)]
    return objects, container


def main():
    path = sys.argv[1]
    text = open(path).read()
    description = json.loads(text)
    lines = text.split("\n")
    levels = next(i for i, l in enumerate(lines) if l.startswith('  "levels": ['))
    shared = next(i for i, l in enumerate(lines) if '"sharedAssets": {' in l)

    # Level 0's objects are written again, one a line: the flow's first,
    # then the level's own without the demo scene and an earlier run's.
    start = next(i for i in range(levels, shared) if lines[i].strip() == '"objects": [') + 1
    end = max(i for i in range(start, shared) if lines[i].strip() == "],")
    # The HUD went into the boards; the achievements stay, switched on.
    kept = [o for o in description["levels"][0]["objects"]
            if not (DEMO_FIRST <= o["pathID"] <= DEMO_LAST or FIRST <= o["pathID"] <= LAST)
            and not (HUD_FIRST <= o["pathID"] <= HUD_LAST and o["pathID"] not in HUD_KEPT)]
    for o in kept:
        if o["pathID"] in HUD_KEPT and o["class"] == "GameObject":
            o["fields"]["m_IsActive"] = 1
    objects = flow_objects() + kept
    body = ["      " + json.dumps(o) + ("," if n + 1 < len(objects) else "") for n, o in enumerate(objects)]
    lines = lines[:start] + body + lines[end:]
    text = "\n".join(lines)

    # The board prefabs in the level's shared assets (the level's second
    # external), with their container entries.
    text = "\n".join(l for l in text.split("\n") if not re.search(r'^      \{"class": "\w+", "pathID": (7[5-9]|8\d)\d\d,', l))
    shared_at = text.index('"objects": [', text.index('"sharedAssets"')) + len('"objects": [')
    screens, screen_container = screen_objects()
    block = "".join("\n      " + json.dumps(o) + "," for o in shared_objects() + screens)
    text = text[:shared_at] + block + text[shared_at:]
    text = re.sub(r'\{"first": "(screens/[^"]*|materials/timed frame)", "second": \{"m_FileID": 2, "m_PathID": [78]\d\d\d\}\}, ', "", text)
    anchor = text.index('"m_Container": [') + len('"m_Container": [')
    entries = [(path, root) for path, root, _ in BOARDS] + screen_container
    text = text[:anchor] + "".join('{"first": "%s", "second": {"m_FileID": 2, "m_PathID": %d}}, ' % e
                                   for e in entries) + text[anchor:]

    scripts = "".join(', {"m_FileID": 0, "m_PathID": %d}' % pid for pid, *_ in SCRIPTS)
    scripts += "".join(', {"m_FileID": 2, "m_PathID": %d}' % pid for pid, _ in BOARD_SCRIPTS)
    scripts += "".join(', {"m_FileID": 2, "m_PathID": %d}' % pid for pid, *_ in SCREEN_SCRIPTS)
    # An earlier run's script entries go; only inside the script list (the
    # same references elsewhere are the prefabs' children).
    m = re.search(r'"m_Scripts": \[[^\]]*', text)
    listed = re.sub(r', \{"m_FileID": [02], "m_PathID": 7\d\d\d\}', "", m.group(0))
    text = text[:m.start()] + listed + scripts + text[m.end():]
    text = re.sub(r'"defaultScreenOrientation": \d', '"defaultScreenOrientation": 3', text)
    text = text.replace(', "%s"' % CAMERA_PICTURE_LEVEL, "")
    text = text.replace('"Assets/Room 8.unity"]', '"Assets/Room 8.unity", "%s"]' % CAMERA_PICTURE_LEVEL)

    # Level 9 is written anew from room 1 each run.
    parsed = json.loads(text)
    tail = text.rindex("\n  ],\n  \"social\"")
    if len(parsed["levels"]) == 10:
        tail = text.rindex(",\n    {", 0, tail)
        text = text[:tail] + text[text.index("\n  ],\n  \"social\"", tail):]
    text = text[:tail] + ",\n    " + json.dumps(camera_picture_level(description["levels"][1])) + text[tail:]
    json.loads(text)
    open(path, "w").write(text)


if __name__ == "__main__":
    main()
