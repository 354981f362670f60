#!/usr/bin/env python3
"""Writes the character skins under assets/resources/skins/.

Every skin places the one hero rig ("Hero", assets/hero/Hero.json) under a
root carrying SkinView and PlayerController, with its own colours (template
field overrides) and an accessory on the head (extra children: meshes only,
no collider, no mass), plus the follow camera. The preview is the same look,
visuals only: the rig's meshes without bodies, joints, sensors or scripts.
Run from anywhere: python3 tools/skins.py
"""
import copy
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
HERO = ROOT / "assets" / "hero" / "Hero.json"
OUT = ROOT / "assets" / "resources" / "skins"

HEAD = "Physical/Pelvis/Chest/Head"
# Which mesh of the rig wears which colour of a skin.
PARTS = {
    "shirt": ["Physical/Pelvis/Chest/Skin", "Physical/Pelvis/Chest/UpperArm.L/Skin", "Physical/Pelvis/Chest/UpperArm.R/Skin"],
    "trousers": ["Physical/Pelvis/Skin", "Physical/Pelvis/Thigh.L/Skin", "Physical/Pelvis/Thigh.R/Skin",
                 "Physical/Pelvis/Thigh.L/Shin.L/Skin", "Physical/Pelvis/Thigh.R/Shin.R/Skin"],
    "skin": [HEAD + "/Skin", HEAD + "/Nose", "Physical/Pelvis/Chest/UpperArm.L/ForeArm.L/Skin",
             "Physical/Pelvis/Chest/UpperArm.R/ForeArm.R/Skin",
             "Physical/Pelvis/Chest/UpperArm.L/ForeArm.L/Hand.L/Skin",
             "Physical/Pelvis/Chest/UpperArm.R/ForeArm.R/Hand.R/Skin"],
    "hair": [HEAD + "/Hair"],
    "shoes": ["Physical/Pelvis/Thigh.L/Shin.L/Foot.L/Skin", "Physical/Pelvis/Thigh.R/Shin.R/Foot.R/Skin"],
}


def mesh(name, shape, colour, position=(0, 0, 0), scale=(1, 1, 1), rotation=None):
    node = {"name": name, "position": list(position), "scale": list(scale),
            "components": [{"type": "MeshFilter", "fields": {"mesh": shape}},
                           {"type": "MeshRenderer", "fields": {"material": {"color": colour}}}]}
    if rotation:
        node["rotation"] = list(rotation)
    return node


SKINS = {
    "classic": {"colours": {}, "accessory": []},
    "ninja": {
        "colours": {"shirt": "#23232b", "trousers": "#23232b", "shoes": "#111114", "hair": "#111114"},
        "accessory": [
            mesh("Headband", "Cylinder", "#d62828", (0, 0.05, 0), (0.245, 0.022, 0.245)),
            mesh("HeadbandTail", "Cube", "#d62828", (0, 0.04, -0.15), (0.03, 0.02, 0.12), (25, 0, 0)),
        ],
    },
    "robot": {
        "colours": {"shirt": "#8d99a6", "trousers": "#5d6874", "skin": "#b8c2cc", "shoes": "#3a4048", "hair": "#b8c2cc"},
        "accessory": [
            mesh("BoxHead", "Cube", "#c9d2db", (0, 0.02, 0), (0.27, 0.27, 0.27)),
            mesh("EyeL", "Cube", "#30e0ff", (-0.055, 0.05, 0.136), (0.05, 0.03, 0.01)),
            mesh("EyeR", "Cube", "#30e0ff", (0.055, 0.05, 0.136), (0.05, 0.03, 0.01)),
            mesh("Antenna", "Cylinder", "#5d6874", (0, 0.2, 0), (0.015, 0.06, 0.015)),
        ],
    },
    "astronaut": {
        "colours": {"shirt": "#f2f2f2", "trousers": "#e6e6e6", "shoes": "#9a9a9a"},
        "accessory": [
            mesh("Helmet", "Sphere", "#f7f7f7", (0, 0.02, 0), (0.34, 0.34, 0.34)),
            mesh("Visor", "Sphere", "#1e3a6e", (0, 0.03, 0.07), (0.25, 0.2, 0.22)),
        ],
    },
}


def overrides(colours):
    out = {}
    for part, colour in colours.items():
        for path in PARTS[part]:
            out[path] = {"MeshRenderer": {"material": {"color": colour}}}
    return out


def skin(skin_id, look):
    placed = {"template": {"address": "Hero"}, "name": "Hero"}
    if look["colours"]:
        placed["overrides"] = overrides(look["colours"])
    if look["accessory"]:
        placed["children"] = {HEAD: copy.deepcopy(look["accessory"])}
    same = {"path": "Hero"}
    return {
        "comment": f"The '{skin_id}' hero, written by tools/skins.py.",
        "name": "Skin",
        "components": [
            {"type": "Game.Character.SkinModule.SkinView"},
            {"type": "Game.Character.PlayerController", "fields": {
                "activeRagdoll": same, "physicsModule": same, "animationModule": same, "flipControler": same,
                "collisionCheckManager": same, "virtualCamera": {"path": "HeroCamera"}}},
        ],
        "children": [
            placed,
            {"name": "HeroCamera", "components": [{"type": "VirtualCamera", "fields": {
                "follow": {"path": "Hero/Physical/Pelvis"}, "lookAt": {"path": "Hero/Physical/Pelvis"},
                "followOffset": [7.5, 1.2, 1.0], "fieldOfView": 45}}]},
        ],
    }


VISUAL = {"MeshFilter", "MeshRenderer"}


def visuals(node, colour_of, path, accessory):
    out = {"name": node["name"]}
    for key in ("position", "rotation", "scale", "active"):
        if key in node:
            out[key] = node[key]
    comps = []
    for c in node.get("components", []):
        if c["type"] not in VISUAL:
            continue
        c = copy.deepcopy(c)
        if c["type"] == "MeshRenderer" and path in colour_of:
            c["fields"] = {"material": {"color": colour_of[path]}}
        comps.append(c)
    if comps:
        out["components"] = comps
    kids = [visuals(k, colour_of, f"{path}/{k['name']}" if path else k["name"], accessory)
            for k in node.get("children", [])]
    kids = [k for k in kids if k is not None]
    if path == HEAD:
        kids += copy.deepcopy(accessory)
    if kids:
        out["children"] = kids
    if not comps and not kids:
        return None
    return out


def preview(skin_id, look, hero):
    colour_of = {p: c for part, c in look["colours"].items() for p in PARTS[part]}
    physical = next(k for k in hero["children"] if k["name"] == "Physical")
    body = visuals(physical, colour_of, "Physical", look["accessory"])
    return {"comment": f"The '{skin_id}' look without physics, written by tools/skins.py.",
            "name": "Preview", "components": [{"type": "Game.Character.SkinModule.SkinView"}],
            "children": [body]}


def main():
    hero = json.loads(HERO.read_text())
    OUT.mkdir(parents=True, exist_ok=True)
    for skin_id, look in SKINS.items():
        (OUT / f"{skin_id}.json").write_text(json.dumps(skin(skin_id, look), indent=1) + "\n")
        (OUT / f"{skin_id}_preview.json").write_text(json.dumps(preview(skin_id, look, hero), indent=1) + "\n")


if __name__ == "__main__":
    main()
