// The picture view's mask effects: patterns, pixelate, puzzle, shapes and radar. None of them
// shows frames yet: DoTransition then draws the new picture at once.
#include <string>

#include "components/VrkFXImage.h"

void TVrkFXImage::TransBitmask(const std::string&) {}

void TVrkFXImage::TransPixelate() {}

void TVrkFXImage::TransPuzzle() {}

void TVrkFXImage::TransMask() {}

void TVrkFXImage::TransRadar() {}
