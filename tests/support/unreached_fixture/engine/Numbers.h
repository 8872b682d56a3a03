/*
 * Declares one function the programs reach and one that nothing calls.
 */
#pragma once

int liveNumber (int x);
int deadInNumbers (int x);
