/*
 * Declares the one function through which both entry points reach the engine.
 */
#pragma once

int pluginEntry (int x);
