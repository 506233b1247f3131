// Short human-readable forms of counts, sizes and times. Each returns a
// static buffer that stays valid until the next call of the same function.
#pragma once

const char *CountToStr(unsigned n);
const char *BytesToStr(double bytes);
const char *SecsToHHMMSS(int secs);
const char *SecsToStr(double secs);
