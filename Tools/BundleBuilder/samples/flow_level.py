#!/usr/bin/env python3
"""Makes the sample bundle's level 0 the game's: the screen flow's objects.

    python3 Tools/BundleBuilder/samples/flow_level.py Tools/BundleBuilder/samples/game/bundle.json

Level 0 loses the demo scene (path ids 100 ... 334, which the player's tests
play from samples/game/demo.json) and gains, at path ids 7000 ... 7999: the
controller object ("Mode Controller": CModeController and CGameManager), the
main camera (tagged, with CTiltCamera and the colour-offset effect, switched
off until a pause), the overlay and backdrop cameras (off until play asks
for them), the touch-input object with its two targets (tag "Player", box
colliders), and the scripts' MonoScript entries; in the level's shared
assets the two board prefabs (path ids 7500 ... 7999). The build settings list
levels 0 ... 9 (level 9: the camera picture's room the AR game loads), and
the player starts in landscape left. Entries an earlier run wrote are
replaced, so the script can be run again after a change.
"""
import json
import re
import sys

FIRST, LAST = 7000, 7999
DEMO_FIRST, DEMO_LAST = 100, 334
SCRIPTS = [  # path id, class, namespace, assembly
    (7000, "CModeController", "", "KorvoGame.dll"),
    (7001, "CGameManager", "", "KorvoGame.dll"),
    (7002, "CTiltCamera", "", "KorvoGame.dll"),
    (7003, "CTouchInput", "", "KorvoGame.dll"),
    (7004, "ColorOffsetEffect", "", "Assembly-CSharp-firstpass.dll"),
]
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


def camera(pid, owner, enabled, clear, depth, colour=(0.0, 0.0, 0.0)):
    return {"class": "Camera", "pathID": pid, "fields": {
        "m_GameObject": ref(owner), "m_Enabled": enabled, "m_ClearFlags": clear, "m_Depth": depth,
        "m_BackGroundColor": {"r": colour[0], "g": colour[1], "b": colour[2], "a": 1}}}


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
    objects += [game_object(7020, "Main Camera", [(4, 7021), (20, 7022), (114, 7023), (114, 7024)],
                            tag=MAIN_CAMERA_TAG),
                transform(7021, 7020, position=(0, 0, -10)),
                camera(7022, 7020, 1, 2, 0, (0.19, 0.3, 0.47)),
                behaviour(7023, 7020, 7002),
                behaviour(7024, 7020, 7004, enabled=0, shader=ref(SHADER))]
    # Drawn over the board while playing, and behind it at low detail.
    objects += [game_object(7030, "Overlay Camera", [(4, 7031), (20, 7032)]),
                transform(7031, 7030, position=(0, 0, -10)), camera(7032, 7030, 0, 3, 1),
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
    for _, root, scale in BOARDS:
        objects += board_prefab(root, scale)
    return objects


def camera_picture_level(room):
    """Level 9: the first room's layout under its own dark materials."""
    level = json.loads(json.dumps(room))
    for o in level["objects"]:
        if o["class"] == "Material":
            o["fields"]["m_Name"] = o["fields"]["m_Name"].replace("Room 1", "Camera Picture")
            colour = o["fields"]["m_SavedProperties"]["m_Colors"][0]["second"]
            for c in "rgb":
                colour[c] = round(colour[c] * 0.3, 3)
    return level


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
    kept = [o for o in description["levels"][0]["objects"]
            if not (DEMO_FIRST <= o["pathID"] <= DEMO_LAST or FIRST <= o["pathID"] <= LAST)]
    objects = flow_objects() + kept
    body = ["      " + json.dumps(o) + ("," if n + 1 < len(objects) else "") for n, o in enumerate(objects)]
    lines = lines[:start] + body + lines[end:]
    text = "\n".join(lines)

    # The board prefabs in the level's shared assets (the level's second
    # external), with their container entries.
    text = "\n".join(l for l in text.split("\n") if not re.search(r'^      \{"class": "\w+", "pathID": 7[5-9]\d\d,', l))
    shared_at = text.index('"objects": [', text.index('"sharedAssets"')) + len('"objects": [')
    block = "".join("\n      " + json.dumps(o) + "," for o in shared_objects())
    text = text[:shared_at] + block + text[shared_at:]
    text = re.sub(r'\{"first": "screens/[^"]*", "second": \{"m_FileID": 2, "m_PathID": 7\d\d\d\}\}, ', "", text)
    anchor = text.index('"m_Container": [') + len('"m_Container": [')
    text = text[:anchor] + "".join('{"first": "%s", "second": {"m_FileID": 2, "m_PathID": %d}}, ' % (path, root)
                                   for path, root, _ in BOARDS) + text[anchor:]

    scripts = "".join(', {"m_FileID": 0, "m_PathID": %d}' % pid for pid, *_ in SCRIPTS)
    scripts += "".join(', {"m_FileID": 2, "m_PathID": %d}' % pid for pid, _ in BOARD_SCRIPTS)
    text = re.sub(r', \{"m_FileID": [02], "m_PathID": 7\d\d\d\}', "", text)
    m = re.search(r'"m_Scripts": \[[^\]]*', text)
    text = text[:m.end()] + scripts + text[m.end():]
    text = re.sub(r'"defaultScreenOrientation": \d', '"defaultScreenOrientation": 3', text)
    text = text.replace(', "%s"' % CAMERA_PICTURE_LEVEL, "")
    text = text.replace('"Assets/Room 8.unity"]', '"Assets/Room 8.unity", "%s"]' % CAMERA_PICTURE_LEVEL)

    parsed = json.loads(text)
    if len(parsed["levels"]) == 9:
        tail = text.rindex("\n  ],\n  \"social\"")
        text = text[:tail] + ",\n    " + json.dumps(camera_picture_level(description["levels"][1])) + text[tail:]
    json.loads(text)
    open(path, "w").write(text)


if __name__ == "__main__":
    main()
