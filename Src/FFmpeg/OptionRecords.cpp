/*
 * Gives the target and norm enumerations their fixed option texts, with values outside the listed
 * cases taking the default text, and resets a record by assigning a value-initialised one.
 */
#include "Src/FFmpeg/OptionRecords.h"

const char* TargetTypeText(TOptionTargetType AValue) {
  switch (AValue) {
    case ttVCD: return "vcd";
    case ttSVCD: return "svcd";
    case ttDVD: return "dvd";
    default: return "";
  }
}

const char* NormTypeText(TOptionNormType AValue) {
  switch (AValue) {
    case ntPAL: return "pal";
    case ntNTSC: return "ntsc";
    default: return "auto";
  }
}

void InitInputOptions(TInputOptions& AOptions) { AOptions = TInputOptions{}; }

void InitOutputOptions(TOutputOptions& AOptions) { AOptions = TOutputOptions{}; }
