// What every test source includes besides the framework, precompiled with it for the test
// programs (see cmake/Precompiled.cmake).
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
