#pragma once

namespace convoy {

class Engine;
struct GameContent;

// Physics layer of the hurdles, which the vehicles' sphere watchers look for.
inline constexpr int kHurdleLayer = 8;

// Screen 5, the level screen, built from the content: every level object (children of
// "LevelManager", level k at child k, inactive until the level setup shows the stored
// one) with its start point "carPosition", intro viewpoint (tag "startCam"), checkpoint
// course "checkPoints", "Waypoints Container", water, barriers and gates, finish zones,
// hurdles, soldiers "armyMan" and their "armyTarget", and scenery; the five vehicles
// (tag "Vehicle", named as the objective texts know them, inactive) each with its
// CheckPointManager, MyPlayer, SpeedoMeterWorking, sphere watcher, checkpoint pointer and
// a computer driver held disabled (the autoplay switches it on); the cargo trailer
// "cargoTrailer" with BreakJoint, its fire effects and the burn bodies; the driving
// camera "DrivingCamera" with the intro (rotateCam) and the camera controller; the timer,
// the speedometer, the cash text; and "GameController" with its win, fail, pause and
// rate-us dialogs, the objective dialog and the three control panels under "controls".
void build_level_screen(Engine& engine, const GameContent& content);

}  // namespace convoy
