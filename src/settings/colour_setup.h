// The colour setup screen: edits the colour words in place and returns what
// should happen to kez.ini (a ColourFileAction).
#pragma once

int colourSetup();
