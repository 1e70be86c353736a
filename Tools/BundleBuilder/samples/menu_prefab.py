#!/usr/bin/env python3
"""Writes the main menu's prefab and what it uses into a bundle description.

    python3 Tools/BundleBuilder/samples/menu_prefab.py DESCRIPTION.json test|sample

The menu prefab ("menu/main menu"; "tests/main menu" in a test bundle, whose
mode controller must not build it at start-up: seven pages of buttons with captions in
sprite text, the options page's three sliders and low-detail toggle, the
score table, the recalibrate button, the kind preview, a decoration), the
five kind materials, the 3 + 3 score-cell prefabs, the atlas (a generated
texture and its sprite material), the scripts' MonoScript entries and the
resources' container entries go into the level's shared assets (path ids
6000 ... 6999). "sample" also bakes the menu's font with its glyph table and
adds the three click-sound objects to the level unless it has them; "test" uses the popup font
of the game's test bundle and its click sounds. Entries written by an
earlier run are replaced, so the script can be run again after a change.

Resource paths the description already serves from outside the range (the
game test bundle's own score cells and kind materials) keep their entries:
the menu's objects for them are then not written.
"""
import json
import re
import sys

PAGES = [
    ("MenuTitle", ["Kind Classic", "Kind Timed", "Kind Moves", "Kind Zen", "Kind AR", "Options", "More"]),
    ("MenuKind", ["Play", "Achievements", "Leaderboard", "Help", "Back"]),
    ("MenuLinks", ["Link Site", "Link Facebook", "Link Twitter", "Link Rate", "Back"]),
    ("MenuScores", ["Back", "Scores Title"]),
    ("MenuHelp", ["Back", "Help Title"]),
    ("MenuStart", ["Start", "Info", "Back"]),
    ("MenuOptions", ["Back", "Options Title"]),
]
SLIDERS = [("Music Slider", -0.5, 0), ("Effects Slider", -1.7, 1), ("Sensitivity", -2.9, 2)]
KINDS = ["Kind Classic", "Kind Timed", "Kind Moves", "Kind Zen", "Kind AR"]
CELLS = ["Menu/Rank Cell", "Menu/Name Cell", "Menu/Score Cell", "Play/Rank Cell", "Play/Name Cell", "Play/Score Cell"]
TOOLKIT = ["UISprite", "UIButton", "UIToggle", "UISlider", "UISpriteText"]
GAME = ["CMainMenu", "CMenuPage", "CMenuPageItem", "CMenuButton", "CMenuSlider", "CMenuToggle", "CMenuScoreTable"]
CLICKS = ["Click Sound A", "Click Sound B", "Click Sound C"]
FIRST, LAST = 6000, 6999
SHADERS = "../../../Tools/BundleBuilder/resources/"


def ref(pid):
    return {"m_FileID": 0, "m_PathID": pid}


class Writer:
    def __init__(self, kind, shader_prefix, known_scripts, served=frozenset()):
        self.kind = kind
        self.served = served
        self.next = 6100
        self.objects = []
        self.script = {}
        pid = 6001
        for name in TOOLKIT + GAME:
            namespace, assembly = ("KorvoToolkit", "Assembly-CSharp-firstpass.dll") if name in TOOLKIT else ("", "KorvoGame.dll")
            if (namespace, name, assembly) in known_scripts:  # the description's own entry serves
                self.script[name] = known_scripts[(namespace, name, assembly)]
                pid += 1
                continue
            self.objects.append({"class": "MonoScript", "pathID": pid, "fields": {
                "m_Name": name, "m_ClassName": name, "m_Namespace": namespace, "m_AssemblyName": assembly}})
            self.script[name] = pid
            pid += 1
        self.objects.append({"class": "Shader", "pathID": 6020, "shaderFile": shader_prefix + "Sprite.shader"})
        self.objects.append({"class": "Texture2D", "pathID": 6021, "fields": {"m_Name": "Menu Atlas",
            "m_TextureSettings": {"m_FilterMode": 1, "m_Aniso": 1, "m_MipBias": 0, "m_WrapMode": 1}},
            "image": {"generate": {"pattern": "symbol", "shape": "frame", "width": 64, "height": 64,
                                   "colors": [[250, 250, 250, 255], [60, 90, 160, 255]]}, "format": "RGBA32", "mipmap": False}})
        self.atlas = 6022
        self.objects.append(self.material(6022, "Menu Atlas", 6020, 6021, [1, 1, 1, 1]))
        if kind == "sample":
            self.objects.append({"class": "Shader", "pathID": 6023, "shaderFile": shader_prefix + "SpriteText.shader"})
            self.objects.append({"class": "Font", "pathID": 6024, "fields": {"m_Name": "Menu Font"}, "bake": {
                "face": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "size": 32, "texture": 6025,
                "material": 6026, "shader": ref(6023), "glyphTable": 6027}})
            self.font_material, self.glyphs = 6026, 6027
        else:
            self.font_material, self.glyphs = 1412, 1414
        for n, name in enumerate(KINDS):
            self.objects.append(self.material(6030 + n, name, 6020, 6021, [0.4 + 0.15 * n, 0.9 - 0.15 * n, 0.6, 1]))

    @staticmethod
    def material(pid, name, shader, texture, color):
        return {"class": "Material", "pathID": pid, "fields": {"m_Name": name, "m_Shader": ref(shader), "m_SavedProperties": {
            "m_TexEnvs": [{"first": {"name": "_MainTex"}, "second": {"m_Texture": ref(texture), "m_Scale": {"x": 1, "y": 1},
                                                                    "m_Offset": {"x": 0, "y": 0}}}],
            "m_Floats": [], "m_Colors": [{"first": {"name": "_Color"}, "second": dict(zip("rgba", color))}]}}}

    def ids(self, n):
        first = self.next
        self.next += n
        if self.next > LAST:
            raise SystemExit("the menu's path ids run past %d" % LAST)
        return first

    def node(self, name, parent, position, scripts, renderer=None, scale=None, pid=None):
        """A game object with its transform, an optional renderer and scripts
        [(class, fields)]; its transform joins the parent's children."""
        count = 2 + (1 if renderer else 0) + len(scripts)
        go = pid if pid is not None else self.ids(count + 4)
        transform = go + 1
        components = [{"first": 4, "second": ref(transform)}]
        fields = {"m_GameObject": ref(go), "m_LocalPosition": dict(zip("xyz", position)), "m_Children": []}
        if scale:
            fields["m_LocalScale"] = dict(zip("xyz", scale))
        if parent:
            fields["m_Father"] = ref(parent["transform"])
            parent["fields"]["m_Children"].append(ref(transform))
        t = {"class": "Transform", "pathID": transform, "fields": fields}
        objects = [None, t]
        at = go + 2
        if renderer:
            components.append({"first": 23, "second": ref(at)})
            objects.append({"class": "MeshRenderer", "pathID": at, "fields": {
                "m_GameObject": ref(go), "m_Enabled": renderer[1], "m_Materials": [ref(renderer[0])]}})
            at += 1
        behaviours = []
        for cls, values in scripts:
            components.append({"first": 114, "second": ref(at)})
            body = {"m_GameObject": ref(go), "m_Enabled": 1, "m_Script": ref(self.script[cls])}
            body.update(values)
            objects.append({"class": "MonoBehaviour", "pathID": at, "fields": body})
            behaviours.append(at)
            at += 1
        objects[0] = {"class": "GameObject", "pathID": go, "fields": {"m_Name": name, "m_IsActive": 1, "m_Component": components}}
        self.objects.extend(objects)
        return {"go": go, "transform": transform, "fields": fields, "behaviours": behaviours}

    def caption(self, parent, text):
        self.node(text + " Caption", parent, (0, 0.12, -0.06), [("UISpriteText", {
            "m_Text": text, "m_Glyphs": ref(self.glyphs), "m_Material": ref(self.font_material),
            "m_CharacterSize": 0.007, "m_Alignment": 1})], renderer=(self.font_material, 1))

    def sprite_fields(self, width, height):
        return {"width": width, "height": height}

    def build(self):
        root = self.node("Main Menu", None, (0, 0, 0), [("CMainMenu", {})], pid=6040)
        self.node("Menu Backdrop", root, (0, 0, 2), [("UISprite", self.sprite_fields(6, 9))], renderer=(self.atlas, 0))
        self.node("Score Table", root, (0, 0, 0), [("CMenuScoreTable", {})])
        recalibrate = self.node("Recalibrate", root, (2.5, -2.5, 0),
                                [("UIButton", self.sprite_fields(1, 1)), ("CMenuButton", {"m_Sound": 1})],
                                renderer=(self.atlas, 1))
        self.caption(recalibrate, "Recalibrate")
        self.node("Kind Preview", root, (-2.5, 2.5, 1), [("UISprite", self.sprite_fields(1, 1))], renderer=(6030, 1))
        for page_name, buttons in PAGES:
            page = self.node(page_name, root, (0, 0, 0), [("CMenuPage", {})])
            made = []
            for b, name in enumerate(buttons):
                slides = b % 2 == 1
                control = "UIToggle" if name == "Kind AR" else "UIButton"
                button = self.node(name, page, (0.2 if slides else 0, 3.3 - 1.1 * b, 0),
                                   [(control, self.sprite_fields(1, 1)),
                                    ("CMenuButton", {"m_Slides": 1 if slides else 0, "m_Sound": 1 + b % 3})],
                                   renderer=(self.atlas, 1))
                self.caption(button, name)
                made.append(ref(button["behaviours"][1]))
            values = {"m_Buttons": made, "m_Sliders": [], "m_Items": [], "m_Toggles": []}
            if page_name == "MenuTitle":
                item = self.node("Title Decoration", page, (-2.5, 0, 0.5),
                                 [("UISprite", self.sprite_fields(1, 1)), ("CMenuPageItem", {})],
                                 renderer=(self.atlas, 1), scale=(1.5, 1.5, 1.5))
                values["m_Items"] = [ref(item["behaviours"][1])]
            if page_name == "MenuOptions":
                for name, y, kind in SLIDERS:
                    slider = self.node(name, page, (-1.8, y, 0), [
                        ("UISlider", self.sprite_fields(1, 1)),
                        ("CMenuSlider", {"m_Kind": kind, "m_HandleName": name + " - Knob", "m_TrackName": name + " - Track"})],
                        renderer=(self.atlas, 1))
                    self.caption(slider, name)
                    values["m_Sliders"].append(ref(slider["behaviours"][1]))
                toggle = self.node("Low Detail", page, (1.8, -1.7, 0),
                                   [("UIToggle", self.sprite_fields(1, 1)), ("CMenuToggle", {})], renderer=(self.atlas, 1))
                self.caption(toggle, "Low Detail")
                values["m_Toggles"] = [ref(toggle["behaviours"][1])]
            page_behaviour = [o for o in self.objects if o["pathID"] == page["behaviours"][0]][0]
            page_behaviour["fields"].update(values)
        cells = []
        for n, path in enumerate(CELLS):
            if path.lower() in self.served:
                continue
            cell = self.node(path.split("/")[1], None, (0, 0, 0), [
                ("UISpriteText", {"m_Glyphs": ref(self.glyphs), "m_Material": ref(self.font_material),
                                  "m_CharacterSize": 0.008}),
                ("CMenuButton", {})], renderer=(self.font_material, 1), pid=6900 + 10 * n)
            cells.append((path.lower(), cell["go"]))
        menu = "tests/main menu" if self.kind == "test" else "menu/main menu"
        container = [(menu, 6040)] + cells + [("menu/" + k.lower(), 6030 + n) for n, k in enumerate(KINDS)]
        return [(p, i) for p, i in container if p not in self.served]


def main():
    path, kind = sys.argv[1], sys.argv[2]
    text = open(path).read()
    description = json.loads(text)
    level = description["levels"][0]
    shared_file = 1 + len(level["externals"]) - 1 if kind == "test" else 2
    # Drop what an earlier run wrote: shared objects in the range, their
    # container and script entries, the sample's click sounds.
    lines = text.split("\n")
    kept = [l for l in lines if not re.search(r'"pathID": 6\d\d\d[,}]', l) and "menu_prefab.py" not in l]
    text = "\n".join(kept)
    text = re.sub(r'\{"first": "(menu|play|tests)/[^"]*", "second": \{"m_FileID": %d, "m_PathID": 6\d\d\d\}\}, ' % shared_file, "", text)
    text = re.sub(r', \{"m_FileID": %d, "m_PathID": 60[01]\d\}' % shared_file, "", text)
    known_scripts = {}
    for o in level["sharedAssets"]["objects"]:
        if o["class"] == "MonoScript" and not 6000 <= o["pathID"] <= 6999:
            f = o["fields"]
            known_scripts[(f.get("m_Namespace", ""), f["m_ClassName"], f["m_AssemblyName"])] = o["pathID"]
    served = set()
    for g in description.get("globalManagers", []):
        if g["class"] == "ResourceManager":
            served = {e["first"] for e in g["fields"].get("m_Container", [])
                      if not 6000 <= e["second"]["m_PathID"] <= 6999}
    writer = Writer(kind, SHADERS if kind == "test" else "../../resources/", known_scripts, frozenset(served))
    container = writer.build()
    anchor = text.index('"m_Container": [') + len('"m_Container": [')
    entries = "".join('{"first": "%s", "second": {"m_FileID": %d, "m_PathID": %d}}, ' % (p, shared_file, i) for p, i in container)
    text = text[:anchor] + entries + text[anchor:]
    scripts = "".join(', {"m_FileID": %d, "m_PathID": %d}' % (shared_file, i) for i in sorted(writer.script.values())
                      if 6000 <= i <= 6999)
    m = re.search(r'"m_Scripts": \[[^\]]*', text)
    text = text[:m.end()] + scripts + text[m.end():]
    shared = text.index('"objects": [', text.index('"sharedAssets"')) + len('"objects": [')
    # Each object on a line of its own, the file's own first object on the next.
    block = "".join("\n      " + json.dumps(o) + "," for o in writer.objects) + "\n      "
    text = text[:shared] + block + text[shared:].lstrip()
    if kind == "sample":
        objects = text.index('"objects": [', text.index('"levels"')) + len('"objects": [')
        sounds = []
        # The level may hold them already (the sound player's extra sources).
        present = {o["fields"].get("m_Name") for o in level["objects"]
                   if o["class"] == "GameObject" and not FIRST <= o["pathID"] <= LAST}
        for n, name in enumerate(CLICKS):
            if name in present:
                continue
            go = 6950 + 3 * n
            sounds.append({"class": "GameObject", "pathID": go, "fields": {"m_Name": name, "m_IsActive": 1, "m_Component": [
                {"first": 4, "second": ref(go + 1)}, {"first": 82, "second": ref(go + 2)}]}})
            sounds.append({"class": "Transform", "pathID": go + 1, "fields": {"m_GameObject": ref(go)}})
            sounds.append({"class": "AudioSource", "pathID": go + 2, "fields": {"m_GameObject": ref(go), "m_Enabled": 1,
                                                                              "m_PlayOnAwake": 0, "m_Volume": 0.75}})
        text = text[:objects] + "".join("\n      " + json.dumps(o) + "," for o in sounds) + "\n      " + \
            text[objects:].lstrip()
    json.loads(text)
    open(path, "w").write(text)


if __name__ == "__main__":
    main()
