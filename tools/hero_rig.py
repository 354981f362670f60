#!/usr/bin/env python3
"""Writes the hero rig's assets under assets/hero/: the template (an invisible
animated skeleton and its physical copy), the pose clips and the controller.
Edit the tables here and run it again: python3 tools/hero_rig.py"""
import json, os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "hero")
SKIN, SHIRT, TROUSERS, SHOES, HAIR = "#e8b896", "#e0573c", "#34508c", "#2b2b2b", "#4a2f1d"

# name, parent, world centre standing (soles on y = 0), shape, size, mass kg,
# spring N m/rad, max torque N m, X limits (low, high), Y limit, Z limit (degrees
# of the joint's X angle: a pose pitch p is an X angle of -p), colour.
# Feet and shins are heavier than a real body's: an iterative solver holds
# light bodies under heavy ones badly.
PARTS = [
    ("Pelvis", None, (0, 1.00, 0), "box", (0.32, 0.20, 0.20), 11.0, 0, 0, (0, 0), 0, 0, TROUSERS),
    ("Chest", "Pelvis", (0, 1.30, 0), "box", (0.36, 0.40, 0.22), 12.0, 2400, 400, (-60, 35), 20, 20, SHIRT),
    ("Head", "Chest", (0, 1.65, 0), "capsule", (0.11, 0.24), 5.0, 600, 100, (-45, 45), 30, 20, SKIN),
    ("UpperArm.L", "Chest", (-0.25, 1.32, 0), "capsule", (0.05, 0.30), 2.5, 800, 150, (-170, 170), 40, 80, SHIRT),
    ("ForeArm.L", "UpperArm.L", (-0.25, 1.04, 0), "capsule", (0.04, 0.26), 1.5, 400, 80, (-5, 140), 20, 20, SKIN),
    ("Hand.L", "ForeArm.L", (-0.25, 0.85, 0), "box", (0.08, 0.12, 0.04), 0.5, 120, 30, (-60, 60), 20, 20, SKIN),
    ("UpperArm.R", "Chest", (0.25, 1.32, 0), "capsule", (0.05, 0.30), 2.5, 800, 150, (-170, 170), 40, 80, SHIRT),
    ("ForeArm.R", "UpperArm.R", (0.25, 1.04, 0), "capsule", (0.04, 0.26), 1.5, 400, 80, (-5, 140), 20, 20, SKIN),
    ("Hand.R", "ForeArm.R", (0.25, 0.85, 0), "box", (0.08, 0.12, 0.04), 0.5, 120, 30, (-60, 60), 20, 20, SKIN),
    ("Thigh.L", "Pelvis", (-0.10, 0.70, 0), "capsule", (0.07, 0.42), 8.5, 3200, 600, (-40, 130), 20, 30, TROUSERS),
    ("Shin.L", "Thigh.L", (-0.10, 0.30, 0), "capsule", (0.05, 0.40), 5.0, 3200, 600, (-150, 5), 10, 10, TROUSERS),
    ("Foot.L", "Shin.L", (-0.10, 0.04, 0.05), "box", (0.10, 0.08, 0.24), 3.0, 1600, 300, (-45, 45), 15, 15, SHOES),
    ("Thigh.R", "Pelvis", (0.10, 0.70, 0), "capsule", (0.07, 0.42), 8.5, 3200, 600, (-40, 130), 20, 30, TROUSERS),
    ("Shin.R", "Thigh.R", (0.10, 0.30, 0), "capsule", (0.05, 0.40), 5.0, 3200, 600, (-150, 5), 10, 10, TROUSERS),
    ("Foot.R", "Shin.R", (0.10, 0.04, 0.05), "box", (0.10, 0.08, 0.24), 3.0, 1600, 300, (-45, 45), 15, 15, SHOES),
]
BY_NAME = {p[0]: p for p in PARTS}

# Pose pitches (local X rotation, degrees) of the animated bones; + turns a
# bone's top toward +Z (forward), so thighs go forward with -, shins bend with +.
POSES = {
    "idle": {"UpperArm.L": (8, 0, 6), "UpperArm.R": (8, 0, -6), "ForeArm.L": (-10, 0, 0), "ForeArm.R": (-10, 0, 0)},
    "sit": {"Chest": (35, 0, 0), "Head": (-25, 0, 0), "Thigh.L": (-80, 0, 0), "Thigh.R": (-80, 0, 0),
            "Shin.L": (105, 0, 0), "Shin.R": (105, 0, 0), "Foot.L": (-25, 0, 0), "Foot.R": (-25, 0, 0),
            "UpperArm.L": (45, 0, 8), "UpperArm.R": (45, 0, -8), "ForeArm.L": (-20, 0, 0), "ForeArm.R": (-20, 0, 0)},
    "rotate": {"Chest": (30, 0, 0), "Head": (-10, 0, 0), "Thigh.L": (-115, 0, 0), "Thigh.R": (-115, 0, 0),
               "Shin.L": (125, 0, 0), "Shin.R": (125, 0, 0),
               "UpperArm.L": (-70, 0, 10), "UpperArm.R": (-70, 0, -10), "ForeArm.L": (-60, 0, 0), "ForeArm.R": (-60, 0, 0)},
    "bridge": {"Chest": (-20, 0, 0), "Head": (-20, 0, 0), "Thigh.L": (-30, 0, 0), "Thigh.R": (-30, 0, 0),
               "Shin.L": (50, 0, 0), "Shin.R": (50, 0, 0), "Foot.L": (-15, 0, 0), "Foot.R": (-15, 0, 0),
               "UpperArm.L": (120, 0, 10), "UpperArm.R": (120, 0, -10)},
    "standHandsUp": {"UpperArm.L": (-165, 0, 15), "UpperArm.R": (-165, 0, -15), "Head": (10, 0, 0)},
}


def sub(a, b):
    return [round(a[i] - b[i], 4) for i in range(3)]


def top(p):
    return p[4][1] / 2


def shape_components(p):
    name, _, _, shape, size = p[:5]
    if shape == "box":
        return [{"type": "BoxCollider", "fields": {"size": list(size)}}]
    return [{"type": "CapsuleCollider", "fields": {"radius": size[0], "height": size[1], "direction": 1}}]


def skin(p):
    name, shape, size, colour = p[0], p[3], p[4], p[11]
    if shape == "box":
        scale, mesh = list(size), "Cube"
    else:
        scale, mesh = [size[0] * 2, size[1] / 2, size[0] * 2], "Capsule"
    nodes = [{"name": "Skin", "scale": scale, "components": [
        {"type": "MeshFilter", "fields": {"mesh": mesh}},
        {"type": "MeshRenderer", "fields": {"material": {"color": colour}}}]}]
    if name == "Head":
        nodes.append({"name": "Hair", "position": [0, 0.09, -0.01], "scale": [0.23, 0.1, 0.23], "components": [
            {"type": "MeshFilter", "fields": {"mesh": "Sphere"}},
            {"type": "MeshRenderer", "fields": {"material": {"color": HAIR}}}]})
        nodes.append({"name": "Nose", "position": [0, 0.0, 0.11], "scale": [0.035, 0.05, 0.04], "components": [
            {"type": "MeshFilter", "fields": {"mesh": "Cube"}},
            {"type": "MeshRenderer", "fields": {"material": {"color": SKIN}}}]})
    return nodes


def physical(p, ids):
    name, parent, centre = p[0], p[1], p[2]
    origin = BY_NAME[parent][2] if parent else (0, 0, 0)
    comps = [{"type": "Rigidbody", "id": "rb_" + name, "fields": {
        "mass": p[5], "angularDrag": 0.05, "solverIterations": 12, "solverVelocityIterations": 1}}]
    comps += shape_components(p)
    if parent:
        lo, hi = p[8]
        drive = {"positionSpring": p[6], "positionDamper": round(p[6] * 0.05, 3), "maximumForce": p[7]}
        comps.append({"type": "ConfigurableJoint", "id": "joint_" + name, "fields": {
            "connectedBody": {"component": "rb_" + parent}, "anchor": [0, top(p), 0],
            "xMotion": "Locked", "yMotion": "Locked", "zMotion": "Locked",
            "angularXMotion": "Limited", "angularYMotion": "Limited", "angularZMotion": "Limited",
            "lowAngularXLimit": {"limit": lo}, "highAngularXLimit": {"limit": hi},
            "angularYLimit": {"limit": p[9]}, "angularZLimit": {"limit": p[10]},
            "angularXDrive": drive, "angularYZDrive": drive}})
    sensor = {"type": "Game.Character.CollisionChecker", "id": "check_" + name}
    comps.append(sensor)
    if name.startswith(("Foot", "Hand", "Shin", "Thigh", "ForeArm")):
        comps.append({"type": "Game.Character.BodyPart", "id": "limb_" + name,
                      "fields": {"forceCeff": 0.75 if name.startswith("Foot") else 0.25}})
    node = {"name": name, "id": name, "position": sub(centre, origin), "components": comps,
            "children": skin(p) + [physical(c, ids) for c in PARTS if c[1] == name]}
    if name == "Foot.L":
        node["children"].append({"name": "FootPoint", "id": "FootPoint", "position": [0.10, -0.04, -0.05]})
    if name == "Shin.L":
        node["children"].append({"name": "KneePoint", "id": "KneePoint", "position": [0.10, 0.2, 0]})
    if name == "Head":
        node["children"].append({"name": "HeadPoint", "id": "HeadPoint", "position": [0, 0.12, 0]})
    return node


def animated(p):
    name, parent, centre = p[0], p[1], p[2]
    origin = BY_NAME[parent][2] if parent else (0, 0, 0)
    return {"name": name, "position": sub(centre, origin),
            "children": [animated(c) for c in PARTS if c[1] == name]}


def path(name):
    chain = []
    while name:
        chain.append(name)
        name = BY_NAME[name][1]
    return "/".join(reversed(chain))


def clip(pose):
    rot = POSES[pose]
    curves = [{"path": path(p[0]), "property": "localRotation", "keys": [[0, list(rot.get(p[0], (0, 0, 0)))]]}
              for p in PARTS if p[1]]
    return {"name": "hero_" + pose, "length": 1, "loop": True, "curves": curves}


def write(rel, data):
    full = os.path.join(ROOT, rel)
    with open(full, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def main():
    for pose in POSES:
        write(f"clips/{pose}.json", clip(pose))
    triggers = {"sit": "sit", "rotate": "rotate", "bridge": "bridge", "standHandsUp": "standHandsUp", "idle": "idle"}
    write("HeroController.json", {
        "name": "hero",
        "parameters": [{"name": t, "type": "trigger"} for t in triggers.values()],
        "layers": [{"name": "Base", "default": "idle",
                    "states": [{"name": s, "clip": f"clips/{s}.json"} for s in POSES],
                    "transitions": [{"from": "AnyState", "to": s, "duration": 0.12,
                                     "conditions": [{"parameter": t, "mode": "If"}]} for s, t in triggers.items()]}]})

    feet = [{"component": "check_Foot.L"}, {"component": "check_Foot.R"}]
    checkers = [{"component": "check_" + p[0]} for p in PARTS]
    limbs = [{"component": "limb_" + p[0]} for p in PARTS if p[0].startswith(("Foot", "Hand", "Shin", "Thigh", "ForeArm"))]
    groups = [("Head Neck", ["Head"]), ("Right Leg", ["Thigh.R", "Shin.R", "Foot.R"]),
              ("Left Leg", ["Thigh.L", "Shin.L", "Foot.L"]),
              ("Right Arm", ["UpperArm.R", "ForeArm.R", "Hand.R"]), ("Left Arm", ["UpperArm.L", "ForeArm.L", "Hand.L"]),
              ("Torso", ["Chest"])]
    hero = {"name": "Hero", "id": "root", "components": [
        {"type": "ActiveRagdoll.ActiveRagdoll", "fields": {
            "playerSettings": {"address": "PlayerSettings"},
            "animatedTorso": {"path": "Animated/Pelvis"}, "physicalTorso": {"component": "rb_Pelvis"},
            "animatedAnimator": {"component": "animator"},
            "bodyParts": [{"bodyPartName": n, "joints": [{"component": "joint_" + j} for j in js]} for n, js in groups]}},
        {"type": "ActiveRagdoll.AnimationModule"},
        {"type": "ActiveRagdoll.PhysicsModule", "fields": {
            "playerSettings": {"address": "PlayerSettings"}, "collisionCheckManager": {"component": "checks"}}},
        {"type": "Game.Character.CollisionCheckManager", "id": "checks",
         "fields": {"checkers": checkers, "jumpCheckers": feet, "trampolineFailCheckers": [
             {"component": "check_Head"}, {"component": "check_Chest"}]}},
        {"type": "Game.Character.FlipController", "fields": {
            "hipsRb": {"component": "rb_Pelvis"}, "torqueRbs": [{"component": "rb_Pelvis"}, {"component": "rb_Chest"}],
            "footPoint": {"object": "FootPoint"}, "kneePoint": {"object": "KneePoint"}, "headPoint": {"object": "HeadPoint"},
            "collisionCheckManager": {"component": "checks"}, "flipSettings": {"address": "FlipSettings"},
            "bodyParts": limbs}}],
        "children": [
            {"name": "Animated", "components": [
                {"type": "Animator", "id": "animator", "fields": {"controller": {"address": "HeroController"}}}],
             "children": [animated(PARTS[0])]},
            {"name": "Physical", "children": [physical(PARTS[0], {})]}]}
    write("Hero.json", hero)


main()
