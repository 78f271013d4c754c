// Deinterlacing of decoded pictures by the simple vertical low-pass method: the lines of the top
// field are kept, each line of the bottom field is rebuilt from its five vertical neighbours with the
// weights (-1, 4, 2, 4, -1) / 8. It works on planar 8-bit YUV (4:2:0, 4:2:2, 4:4:4, 4:1:1, also the
// full-range "J" forms) and 8-bit grey pictures whose width and height are multiples of 4.
//
// Pure computation on the planes it is given; any thread. Needs no library.
#pragma once

#include <cstdint>

// Deinterlaces the AWidth x AHeight picture ASrc (planes and strides in bytes) of pixel format
// APixFmt (an AVPixelFormat value) into ADst, which must have the same format and size and must not
// overlap ASrc. Returns 0, or -1 without touching ADst for a format or size the method cannot take.
int DeinterlacePicture(std::uint8_t* const ADstData[4], const int ADstLinesize[4], const std::uint8_t* const ASrcData[4],
                       const int ASrcLinesize[4], int APixFmt, int AWidth, int AHeight);
