// The intro's decoding program: started by the game beside which it is
// shipped, decodes the video the game hands it and sends the pictures and
// sound back (platform/media/decoder_process.h). FFmpeg's libraries, some of
// which can never be unloaded, are loaded here and not in the game.
#include "platform/media/decoder_process.h"

int main(int argc, char** argv) { return platform::media::runDecoderProgram(argc, argv); }
