/*
 * Shares its name with the engine's header but declares a different function.
 */
#pragma once

int deadNumber (int x);
