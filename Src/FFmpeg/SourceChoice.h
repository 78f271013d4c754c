// Which input stream feeds an output stream of its kind when no stream map names one, shared by the
// choice itself (TCustomFFmpeg::FindSourceStream, at the start of a run) and by the opening of an
// input, which takes the outputs' picture defaults from the stream that will feed their pictures.
// Any thread; reads only the streams' parameters and dispositions.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

// False when the stream's parameters lack what its decoding and conversion are set up from: a video
// stream without pixel format or size, an audio stream without sample rate or channels. (The sample
// format of audio is taken from the decoded frames.)
bool HasDecodableParameters(const AVCodecParameters* APar);

// The rank of AStream (a stream of AInput) among the candidate sources of its kind; higher wins, ties go
// to the earlier stream. First come streams whose parameters can be decoded; then moving pictures
// before a cover (a video's thumbnail is no source for its pictures); then the stream FFmpeg itself
// names the best of its kind in its file.
int SourceRank(AVFormatContext* AInput, const AVStream* AStream);

// The index of the video stream of AInput whose pictures an output takes from that input: the best
// ranked of those not wholly discarded (AVDISCARD_ALL: another program's, or a cover left out), the
// earlier on equal rank; -1 when there is none.
int PictureSourceOf(AVFormatContext* AInput);
