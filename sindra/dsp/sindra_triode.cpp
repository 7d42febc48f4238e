/*
 * Spreads one record of stage values over TriodeStage::setup and returns its result; values.model
 * must not be null.
 */
#include "sindra/dsp/sindra_triode.h"

double setupSindraStage(TriodeStage& stage, const SindraStageValues& values, double rate) {
  return stage.setup(values.Rg, values.Rk, values.Ck, values.supply, values.Rp,
                     values.startPlate, values.Ra, values.Rb, values.Cout, rate, values.curve,
                     *values.model);
}
