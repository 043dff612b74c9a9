#include "core/runwidevalues.h"

#include "actors/coinrotate.h"
#include "actors/death.h"
#include "run/gamemanager.h"
#include "run/horsecontroller.h"
#include "run/horsecontroller2.h"

void reset_run_wide_values() {
    gamemanager::score = 0;
    horsecontroller::speed = 1;
    horsecontroller::scorepause = false;
    horsecontroller::paused = false;
    death::bound = false;
    death::boostt = false;
    death::fillamount = 0;
    death::coinboost = false;
    death::instance = nullptr;
    coinrotate::magnet = false;
    horsecontroller2::platformBackSpeed = 2.5f;
}
