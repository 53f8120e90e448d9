#pragma once
// What the audio libraries have to say about devices goes to the debug log,
// never to the player's terminal, where a screen reader would read it out:
// SDL's log output, and on Linux the error messages of ALSA (dozens of lines
// at every start on a machine without a sound card).

namespace orv::audio {

// Once per process, before the audio system starts; later calls do nothing.
void routeAudioDiagnostics();

}  // namespace orv::audio
