// Constant tables of the 95 parameter choice lists. Item order is part of a list: SZ16 holds "1920*1200"
// twice on purpose (positions 24 and 25).
#include "catalogue/ParameterChoices.h"

namespace catalogue {
namespace {

using namespace std::string_view_literals;

// A size list normally holds "width*height" texts; this one holds a single sentence saying that
// the format has no video. Code that splits an item at the asterisk finds none here and must treat
// the item as no size at all.
constexpr std::string_view SZ0[] = {
    "该格式无视频"sv,
};
// Item 0 means "keep the original resolution" and is no size, so the first real size is at
// position 1 (positions count from 0 in these comments). For the Chinese items size() counts
// encoded bytes, not characters, which matters when text is padded or cut.
constexpr std::string_view SZ1[] = {
    "保持原分辨率"sv, "128*96"sv, "176*144"sv, "240*176"sv, "320*240"sv, "352*240"sv, "352*288"sv, "384*288"sv,
    "480*480"sv, "480*576"sv, "640*368"sv, "640*480"sv, "704*480"sv, "704*576"sv, "720*480"sv, "720*576"sv,
    "800*600"sv, "852*480"sv, "1024*768"sv, "1280*720"sv, "1280*1024"sv, "1600*1024"sv, "1600*1200"sv,
    "1920*1080"sv, "1920*1200"sv, "1920*1440"sv, "2048*1536"sv, "2560*1600"sv,
};
// There is no "keep the original" item, so position 0 is already a real size, 112*96. A position
// carried over from a list such as SZ1 would be one off in meaning.
constexpr std::string_view SZ2[] = {
    "112*96"sv, "128*96"sv, "160*112"sv, "160*120"sv, "176*144"sv, "192*144"sv, "208*176"sv, "220*176"sv,
    "320*208"sv, "320*224"sv, "320*240"sv,
};
// Positions 0 to 10 equal SZ2; 352*288 and 480*360 follow. A position valid in SZ2 therefore means
// the same size here, but 11 and 12 run past the end of SZ2.
constexpr std::string_view SZ3[] = {
    "112*96"sv, "128*96"sv, "160*112"sv, "160*120"sv, "176*144"sv, "192*144"sv, "208*176"sv, "220*176"sv,
    "320*208"sv, "320*224"sv, "320*240"sv, "352*288"sv, "480*360"sv,
};
// The first 19 items of SZ1, ending at 1024*768, so positions agree between the two as far as this
// list goes.
constexpr std::string_view SZ4[] = {
    "保持原分辨率"sv, "128*96"sv, "176*144"sv, "240*176"sv, "320*240"sv, "352*240"sv, "352*288"sv, "384*288"sv,
    "480*480"sv, "480*576"sv, "640*368"sv, "640*480"sv, "704*480"sv, "704*576"sv, "720*480"sv, "720*576"sv,
    "800*600"sv, "852*480"sv, "1024*768"sv,
};
// After the "keep" item the sizes start at 1024*768. That size is at position 1 here but at 18 in
// SZ1, so only the text can be carried between the two.
constexpr std::string_view SZ5[] = {
    "保持原分辨率"sv, "1024*768"sv, "1280*720"sv, "1280*1024"sv, "1600*1024"sv, "1600*1200"sv, "1920*1080"sv,
    "1920*1200"sv, "1920*1440"sv, "2048*1536"sv, "2560*1600"sv,
};
// The one size list with 960*540. It sits at position 4 and moves 1024*768 to position 5.
constexpr std::string_view SZ6[] = {
    "保持原分辨率"sv, "640*480"sv, "720*480"sv, "720*576"sv, "960*540"sv, "1024*768"sv, "1280*720"sv, "1280*1024"sv,
    "1600*1024"sv, "1600*1200"sv, "1920*1080"sv, "1920*1200"sv, "2048*1536"sv, "2560*1600"sv,
};
// SZ27 repeats these 17 items in the same order and adds one, so a change here has to be made
// there too if the two are to stay aligned.
constexpr std::string_view SZ7[] = {
    "保持原分辨率"sv, "640*480"sv, "704*480"sv, "704*576"sv, "720*480"sv, "720*576"sv, "800*600"sv, "852*480"sv,
    "1024*768"sv, "1280*720"sv, "1280*1024"sv, "1600*1024"sv, "1600*1200"sv, "1920*1080"sv, "1920*1200"sv,
    "2048*1536"sv, "2560*1600"sv,
};
// The order is not strictly by size: 176*144 comes before 160*120. A binary search or a "next
// larger" step that takes the items as sorted would go wrong.
constexpr std::string_view SZ8[] = {
    "保持原分辨率"sv, "128*96"sv, "176*144"sv, "160*120"sv, "320*240"sv, "352*288"sv, "368*208"sv, "480*320"sv,
    "480*368"sv, "512*384"sv, "640*272"sv, "640*353"sv, "640*480"sv, "704*480"sv, "704*576"sv, "720*480"sv,
    "720*576"sv, "800*600"sv, "852*480"sv, "1024*768"sv, "1280*720"sv, "1280*1024"sv, "1600*1024"sv,
    "1600*1200"sv, "1920*1080"sv,
};
// The last item, 720*406, is the only difference from SZ14, which stops at 640*480.
constexpr std::string_view SZ9[] = {
    "128*96"sv, "176*144"sv, "160*120"sv, "320*240"sv, "352*288"sv, "368*208"sv, "480*320"sv, "480*368"sv,
    "512*384"sv, "640*272"sv, "640*353"sv, "640*480"sv, "720*406"sv,
};
// SZ9 followed by twelve larger sizes, so 720*406 at position 12 stands before 704*480 at 13. SZ8
// also has 25 items and agrees with this list from position 13 on; below that the "keep" item
// shifts SZ8 by one, so 640*480 is at 11 here and at 12 there.
constexpr std::string_view SZ10[] = {
    "128*96"sv, "176*144"sv, "160*120"sv, "320*240"sv, "352*288"sv, "368*208"sv, "480*320"sv, "480*368"sv,
    "512*384"sv, "640*272"sv, "640*353"sv, "640*480"sv, "720*406"sv, "704*480"sv, "704*576"sv, "720*480"sv,
    "720*576"sv, "800*600"sv, "852*480"sv, "1024*768"sv, "1280*720"sv, "1280*1024"sv, "1600*1024"sv,
    "1600*1200"sv, "1920*1080"sv,
};
// SZ1 without 1920*1440: the two agree up to position 24, then 2048*1536 is at 25 here and at 26
// there.
constexpr std::string_view SZ11[] = {
    "保持原分辨率"sv, "128*96"sv, "176*144"sv, "240*176"sv, "320*240"sv, "352*240"sv, "352*288"sv, "384*288"sv,
    "480*480"sv, "480*576"sv, "640*368"sv, "640*480"sv, "704*480"sv, "704*576"sv, "720*480"sv, "720*576"sv,
    "800*600"sv, "852*480"sv, "1024*768"sv, "1280*720"sv, "1280*1024"sv, "1600*1024"sv, "1600*1200"sv,
    "1920*1080"sv, "1920*1200"sv, "2048*1536"sv, "2560*1600"sv,
};
// SZ17 and SZ18 put end to end give exactly this list: nine sizes up to 704*576, then three from
// 1280*720.
constexpr std::string_view SZ12[] = {
    "128*96"sv, "176*144"sv, "160*120"sv, "320*240"sv, "352*288"sv, "368*208"sv, "480*272"sv, "640*480"sv,
    "704*576"sv, "1280*720"sv, "1440*1080"sv, "1920*1080"sv,
};
// The first seven items of SZ21. It skips 480*272, so 640*480 is at position 6 and not at 7 as in
// SZ12.
constexpr std::string_view SZ13[] = {
    "128*96"sv, "176*144"sv, "160*120"sv, "320*240"sv, "352*288"sv, "368*208"sv, "640*480"sv,
};
// SZ9 without its last item, so each position here is valid in SZ9 and means the same size.
constexpr std::string_view SZ14[] = {
    "128*96"sv, "176*144"sv, "160*120"sv, "320*240"sv, "352*288"sv, "368*208"sv, "480*320"sv, "480*368"sv,
    "512*384"sv, "640*272"sv, "640*353"sv, "640*480"sv,
};
// As long as SZ24 and equal to it from position 2 on. The first two differ: 320*240 is at 0 here
// but at 1 there.
constexpr std::string_view SZ15[] = {
    "320*240"sv, "368*208"sv, "480*272"sv, "640*480"sv, "720*480"sv,
};
// Matches SZ1 in length and in every item but position 25, where SZ1 has 1920*1440. Because of the
// repeated text, a search for "1920*1200" stops at 24; a selection at 25 survives only when it is
// kept as a position. Removing the repeat would move 2048*1536 and 2560*1600 down by one.
constexpr std::string_view SZ16[] = {
    "保持原分辨率"sv, "128*96"sv, "176*144"sv, "240*176"sv, "320*240"sv, "352*240"sv, "352*288"sv, "384*288"sv,
    "480*480"sv, "480*576"sv, "640*368"sv, "640*480"sv, "704*480"sv, "704*576"sv, "720*480"sv, "720*576"sv,
    "800*600"sv, "852*480"sv, "1024*768"sv, "1280*720"sv, "1280*1024"sv, "1600*1024"sv, "1600*1200"sv,
    "1920*1080"sv, "1920*1200"sv, "1920*1200"sv, "2048*1536"sv, "2560*1600"sv,
};
// The lower part of SZ12, positions 0 to 8 unchanged.
constexpr std::string_view SZ17[] = {
    "128*96"sv, "176*144"sv, "160*120"sv, "320*240"sv, "352*288"sv, "368*208"sv, "480*272"sv, "640*480"sv,
    "704*576"sv,
};
// The upper part of SZ12: position 0 here is position 9 there.
constexpr std::string_view SZ18[] = {
    "1280*720"sv, "1440*1080"sv, "1920*1080"sv,
};
// SZ26 with 1920*1440 put in at position 13, so only the two sizes after it are shifted against
// that list.
constexpr std::string_view SZ19[] = {
    "640*480"sv, "704*576"sv, "720*480"sv, "720*576"sv, "800*600"sv, "852*480"sv, "1024*768"sv, "1280*720"sv,
    "1280*1024"sv, "1600*1024"sv, "1600*1200"sv, "1920*1080"sv, "1920*1200"sv, "1920*1440"sv, "2048*1536"sv,
    "2560*1600"sv,
};
// SZ18 with 704*576 in front, which moves each of its sizes up by one position.
constexpr std::string_view SZ20[] = {
    "704*576"sv, "1280*720"sv, "1440*1080"sv, "1920*1080"sv,
};
// SZ12 without 480*272: equal up to position 5, one lower from 640*480 on.
constexpr std::string_view SZ21[] = {
    "128*96"sv, "176*144"sv, "160*120"sv, "320*240"sv, "352*288"sv, "368*208"sv, "640*480"sv, "704*576"sv,
    "1280*720"sv, "1440*1080"sv, "1920*1080"sv,
};
// SZ4 with three sizes put in between: 400*242, 480*272 and 800*480. Positions agree only up to 7;
// 480*480 moves from 8 to 10, and 1024*768 from 18 to 21.
constexpr std::string_view SZ22[] = {
    "保持原分辨率"sv, "128*96"sv, "176*144"sv, "240*176"sv, "320*240"sv, "352*240"sv, "352*288"sv, "384*288"sv,
    "400*242"sv, "480*272"sv, "480*480"sv, "480*576"sv, "640*368"sv, "640*480"sv, "704*480"sv, "704*576"sv,
    "720*480"sv, "720*576"sv, "800*480"sv, "800*600"sv, "852*480"sv, "1024*768"sv,
};
// Both sizes are 4:3, and there is no "keep" item, so one of the two is the smallest choice a
// caller can offer.
constexpr std::string_view SZ23[] = {
    "320*240"sv, "640*480"sv,
};
// Compare SZ15: 160*120 here takes the place of its 368*208, but at the front of the list, not at
// the same position.
constexpr std::string_view SZ24[] = {
    "160*120"sv, "320*240"sv, "480*272"sv, "640*480"sv, "720*480"sv,
};
// SZ8 plus 2048*1536 and 2560*1600 at the end. SZ28 carries on from here with 3840*2160, so the
// three lists agree on every position they share.
constexpr std::string_view SZ25[] = {
    "保持原分辨率"sv, "128*96"sv, "176*144"sv, "160*120"sv, "320*240"sv, "352*288"sv, "368*208"sv, "480*320"sv,
    "480*368"sv, "512*384"sv, "640*272"sv, "640*353"sv, "640*480"sv, "704*480"sv, "704*576"sv, "720*480"sv,
    "720*576"sv, "800*600"sv, "852*480"sv, "1024*768"sv, "1280*720"sv, "1280*1024"sv, "1600*1024"sv,
    "1600*1200"sv, "1920*1080"sv, "2048*1536"sv, "2560*1600"sv,
};
// SZ30 without its "keep" item: position n here is n + 1 there.
constexpr std::string_view SZ26[] = {
    "640*480"sv, "704*576"sv, "720*480"sv, "720*576"sv, "800*600"sv, "852*480"sv, "1024*768"sv, "1280*720"sv,
    "1280*1024"sv, "1600*1024"sv, "1600*1200"sv, "1920*1080"sv, "1920*1200"sv, "2048*1536"sv, "2560*1600"sv,
};
// SZ7 with 3840*2160 appended. Adding at the end leaves the earlier positions as they are;
// inserting would shift them.
constexpr std::string_view SZ27[] = {
    "保持原分辨率"sv, "640*480"sv, "704*480"sv, "704*576"sv, "720*480"sv, "720*576"sv, "800*600"sv, "852*480"sv,
    "1024*768"sv, "1280*720"sv, "1280*1024"sv, "1600*1024"sv, "1600*1200"sv, "1920*1080"sv, "1920*1200"sv,
    "2048*1536"sv, "2560*1600"sv, "3840*2160"sv,
};
// The longest of the run SZ8, SZ25, SZ28, with 25, 27 and 28 items.
constexpr std::string_view SZ28[] = {
    "保持原分辨率"sv, "128*96"sv, "176*144"sv, "160*120"sv, "320*240"sv, "352*288"sv, "368*208"sv, "480*320"sv,
    "480*368"sv, "512*384"sv, "640*272"sv, "640*353"sv, "640*480"sv, "704*480"sv, "704*576"sv, "720*480"sv,
    "720*576"sv, "800*600"sv, "852*480"sv, "1024*768"sv, "1280*720"sv, "1280*1024"sv, "1600*1024"sv,
    "1600*1200"sv, "1920*1080"sv, "2048*1536"sv, "2560*1600"sv, "3840*2160"sv,
};
// SZ5 without 1920*1440, so 2048*1536 is at position 8 here and at 9 there.
constexpr std::string_view SZ29[] = {
    "保持原分辨率"sv, "1024*768"sv, "1280*720"sv, "1280*1024"sv, "1600*1024"sv, "1600*1200"sv, "1920*1080"sv,
    "1920*1200"sv, "2048*1536"sv, "2560*1600"sv,
};
// SZ7 without 704*480. It has 16 items, as SZ31 has, but position 2 is 704*576 here and 704*480
// there, so equal length does not make the two interchangeable.
constexpr std::string_view SZ30[] = {
    "保持原分辨率"sv, "640*480"sv, "704*576"sv, "720*480"sv, "720*576"sv, "800*600"sv, "852*480"sv, "1024*768"sv,
    "1280*720"sv, "1280*1024"sv, "1600*1024"sv, "1600*1200"sv, "1920*1080"sv, "1920*1200"sv, "2048*1536"sv,
    "2560*1600"sv,
};
// SZ7 without 1920*1200; the first 14 positions are the same in both.
constexpr std::string_view SZ31[] = {
    "保持原分辨率"sv, "640*480"sv, "704*480"sv, "704*576"sv, "720*480"sv, "720*576"sv, "800*600"sv, "852*480"sv,
    "1024*768"sv, "1280*720"sv, "1280*1024"sv, "1600*1024"sv, "1600*1200"sv, "1920*1080"sv, "2048*1536"sv,
    "2560*1600"sv,
};
// SZ11 without its seven sizes from 128*96 to 384*288. From 480*480 on, positions are seven lower:
// 8 there is 1 here.
constexpr std::string_view SZ32[] = {
    "保持原分辨率"sv, "480*480"sv, "480*576"sv, "640*368"sv, "640*480"sv, "704*480"sv, "704*576"sv, "720*480"sv,
    "720*576"sv, "800*600"sv, "852*480"sv, "1024*768"sv, "1280*720"sv, "1280*1024"sv, "1600*1024"sv,
    "1600*1200"sv, "1920*1080"sv, "1920*1200"sv, "2048*1536"sv, "2560*1600"sv,
};
// The placeholder for formats without video. Its text is shorter than that of SZ0, so one string
// comparison does not recognise both.
constexpr std::string_view VB0[] = {
    "无视频"sv,
};
// Items are a number, a space and the unit; a reader of the number has to stop at the space. VB24
// is this list plus 4000 kbps, and 900 kbps occurs in these two alone.
constexpr std::string_view VB1[] = {
    "128 kbps"sv, "288 kbps"sv, "528 kbps"sv, "600 kbps"sv, "768 kbps"sv, "816 kbps"sv, "900 kbps"sv,
    "1000 kbps"sv, "1200 kbps"sv, "1600 kbps"sv, "1800 kbps"sv, "2000 kbps"sv, "2500 kbps"sv, "3000 kbps"sv,
    "3500 kbps"sv,
};
// Ends at 4500 kbps, the highest rate of the video lists; without that item it is VB14.
constexpr std::string_view VB2[] = {
    "128 kbps"sv, "288 kbps"sv, "528 kbps"sv, "768 kbps"sv, "816 kbps"sv, "1000 kbps"sv, "1200 kbps"sv,
    "1600 kbps"sv, "1800 kbps"sv, "2000 kbps"sv, "2500 kbps"sv, "3000 kbps"sv, "3500 kbps"sv, "4500 kbps"sv,
};
// VB15 has the same length and differs only in the last item, 4000 kbps in place of 3500.
constexpr std::string_view VB3[] = {
    "128 kbps"sv, "288 kbps"sv, "528 kbps"sv, "816 kbps"sv, "1000 kbps"sv, "1200 kbps"sv, "1600 kbps"sv,
    "1800 kbps"sv, "2000 kbps"sv, "2500 kbps"sv, "3000 kbps"sv, "3500 kbps"sv,
};
// The low-rate scale, from 8 to 384 kbps. It shares only 128 and 384 with the scales that start at
// 128 or 192 kbps, apart from 192 itself.
constexpr std::string_view VB4[] = {
    "8 kbps"sv, "16 kbps"sv, "24 kbps"sv, "32 kbps"sv, "48 kbps"sv, "56 kbps"sv, "64 kbps"sv, "80 kbps"sv,
    "96 kbps"sv, "128 kbps"sv, "160 kbps"sv, "192 kbps"sv, "256 kbps"sv, "320 kbps"sv, "384 kbps"sv,
};
// VB4 continued with 512 and 600 kbps at positions 15 and 16.
constexpr std::string_view VB5[] = {
    "8 kbps"sv, "16 kbps"sv, "24 kbps"sv, "32 kbps"sv, "48 kbps"sv, "56 kbps"sv, "64 kbps"sv, "80 kbps"sv,
    "96 kbps"sv, "128 kbps"sv, "160 kbps"sv, "192 kbps"sv, "256 kbps"sv, "320 kbps"sv, "384 kbps"sv,
    "512 kbps"sv, "600 kbps"sv,
};
// The shortest of a run: VB27, VB31 and VB25 begin with these eight items and add 2500, then 3000,
// then 3500 kbps.
constexpr std::string_view VB6[] = {
    "128 kbps"sv, "288 kbps"sv, "528 kbps"sv, "816 kbps"sv, "1200 kbps"sv, "1600 kbps"sv, "1800 kbps"sv,
    "2000 kbps"sv,
};
// VB11 plus 2500 kbps; VB26 goes one step further, to 3000.
constexpr std::string_view VB7[] = {
    "128 kbps"sv, "288 kbps"sv, "528 kbps"sv, "600 kbps"sv, "816 kbps"sv, "1200 kbps"sv, "1600 kbps"sv,
    "1800 kbps"sv, "2000 kbps"sv, "2500 kbps"sv,
};
// The first nine items of VB3.
constexpr std::string_view VB8[] = {
    "128 kbps"sv, "288 kbps"sv, "528 kbps"sv, "816 kbps"sv, "1000 kbps"sv, "1200 kbps"sv, "1600 kbps"sv,
    "1800 kbps"sv, "2000 kbps"sv,
};
// As long as VB11 and different only at position 3: 768 kbps here, 600 there.
constexpr std::string_view VB9[] = {
    "128 kbps"sv, "288 kbps"sv, "528 kbps"sv, "768 kbps"sv, "816 kbps"sv, "1200 kbps"sv, "1600 kbps"sv,
    "1800 kbps"sv, "2000 kbps"sv,
};
// VB30 without 1000 kbps, so every position after the first is one lower here.
constexpr std::string_view VB10[] = {
    "816 kbps"sv, "1200 kbps"sv, "1600 kbps"sv, "1800 kbps"sv, "2000 kbps"sv, "2500 kbps"sv, "3000 kbps"sv,
    "4000 kbps"sv,
};
constexpr std::string_view VB11[] = {
    "128 kbps"sv, "288 kbps"sv, "528 kbps"sv, "600 kbps"sv, "816 kbps"sv, "1200 kbps"sv, "1600 kbps"sv,
    "1800 kbps"sv, "2000 kbps"sv,
};
// The head of the scale that starts at 192 kbps. VB16 and VB17 are its first 9 and 11 items; VB28
// and VB33 leave out its first one and two.
constexpr std::string_view VB12[] = {
    "192 kbps"sv, "384 kbps"sv, "600 kbps"sv, "768 kbps"sv, "1000 kbps"sv, "1200 kbps"sv, "1500 kbps"sv,
    "1800 kbps"sv, "2000 kbps"sv, "2500 kbps"sv, "3000 kbps"sv, "3500 kbps"sv,
};
// VB9 plus 2500, 3000 and 3500 kbps; VB32 stops before the last.
constexpr std::string_view VB13[] = {
    "128 kbps"sv, "288 kbps"sv, "528 kbps"sv, "768 kbps"sv, "816 kbps"sv, "1200 kbps"sv, "1600 kbps"sv,
    "1800 kbps"sv, "2000 kbps"sv, "2500 kbps"sv, "3000 kbps"sv, "3500 kbps"sv,
};
// VB13 with 1000 kbps put in at position 5, which moves 1200 kbps from 5 to 6.
constexpr std::string_view VB14[] = {
    "128 kbps"sv, "288 kbps"sv, "528 kbps"sv, "768 kbps"sv, "816 kbps"sv, "1000 kbps"sv, "1200 kbps"sv,
    "1600 kbps"sv, "1800 kbps"sv, "2000 kbps"sv, "2500 kbps"sv, "3000 kbps"sv, "3500 kbps"sv,
};
// Goes from 3000 straight to 4000 kbps, so a wish for 3500 has no exact match here as it has in
// VB3.
constexpr std::string_view VB15[] = {
    "128 kbps"sv, "288 kbps"sv, "528 kbps"sv, "816 kbps"sv, "1000 kbps"sv, "1200 kbps"sv, "1600 kbps"sv,
    "1800 kbps"sv, "2000 kbps"sv, "2500 kbps"sv, "3000 kbps"sv, "4000 kbps"sv,
};
constexpr std::string_view VB16[] = {
    "192 kbps"sv, "384 kbps"sv, "600 kbps"sv, "768 kbps"sv, "1000 kbps"sv, "1200 kbps"sv, "1500 kbps"sv,
    "1800 kbps"sv, "2000 kbps"sv,
};
constexpr std::string_view VB17[] = {
    "192 kbps"sv, "384 kbps"sv, "600 kbps"sv, "768 kbps"sv, "1000 kbps"sv, "1200 kbps"sv, "1500 kbps"sv,
    "1800 kbps"sv, "2000 kbps"sv, "2500 kbps"sv, "3000 kbps"sv,
};
constexpr std::string_view VB18[] = {
    "128 kbps"sv, "288 kbps"sv, "528 kbps"sv, "768 kbps"sv, "816 kbps"sv, "1000 kbps"sv, "1200 kbps"sv,
    "1600 kbps"sv, "1800 kbps"sv, "2000 kbps"sv, "2500 kbps"sv, "3000 kbps"sv,
};
// VB17 plus 4000 kbps. It is as long as VB12, which has 3500 at the same last position.
constexpr std::string_view VB19[] = {
    "192 kbps"sv, "384 kbps"sv, "600 kbps"sv, "768 kbps"sv, "1000 kbps"sv, "1200 kbps"sv, "1500 kbps"sv,
    "1800 kbps"sv, "2000 kbps"sv, "2500 kbps"sv, "3000 kbps"sv, "4000 kbps"sv,
};
// The only list that starts at 216 kbps; its 512 kbps is otherwise found only in VB5.
constexpr std::string_view VB20[] = {
    "216 kbps"sv, "384 kbps"sv, "512 kbps"sv, "768 kbps"sv, "1000 kbps"sv, "1200 kbps"sv, "1500 kbps"sv,
};
// VB35 and VB22 begin with these ten items and go on to 3000 and 4000 kbps.
constexpr std::string_view VB21[] = {
    "128 kbps"sv, "288 kbps"sv, "528 kbps"sv, "600 kbps"sv, "816 kbps"sv, "1000 kbps"sv, "1200 kbps"sv,
    "1600 kbps"sv, "1800 kbps"sv, "2000 kbps"sv,
};
constexpr std::string_view VB22[] = {
    "128 kbps"sv, "288 kbps"sv, "528 kbps"sv, "600 kbps"sv, "816 kbps"sv, "1000 kbps"sv, "1200 kbps"sv,
    "1600 kbps"sv, "1800 kbps"sv, "2000 kbps"sv, "2500 kbps"sv, "3000 kbps"sv, "3500 kbps"sv, "4000 kbps"sv,
};
// Ten items, as in VB21, but positions 4 and 5 are 768 and 816 kbps here against 816 and 1000
// there; from 1200 kbps on they agree again.
constexpr std::string_view VB23[] = {
    "128 kbps"sv, "288 kbps"sv, "528 kbps"sv, "600 kbps"sv, "768 kbps"sv, "816 kbps"sv, "1200 kbps"sv,
    "1600 kbps"sv, "1800 kbps"sv, "2000 kbps"sv,
};
constexpr std::string_view VB24[] = {
    "128 kbps"sv, "288 kbps"sv, "528 kbps"sv, "600 kbps"sv, "768 kbps"sv, "816 kbps"sv, "900 kbps"sv,
    "1000 kbps"sv, "1200 kbps"sv, "1600 kbps"sv, "1800 kbps"sv, "2000 kbps"sv, "2500 kbps"sv, "3000 kbps"sv,
    "3500 kbps"sv, "4000 kbps"sv,
};
constexpr std::string_view VB25[] = {
    "128 kbps"sv, "288 kbps"sv, "528 kbps"sv, "816 kbps"sv, "1200 kbps"sv, "1600 kbps"sv, "1800 kbps"sv,
    "2000 kbps"sv, "2500 kbps"sv, "3000 kbps"sv, "3500 kbps"sv,
};
constexpr std::string_view VB26[] = {
    "128 kbps"sv, "288 kbps"sv, "528 kbps"sv, "600 kbps"sv, "816 kbps"sv, "1200 kbps"sv, "1600 kbps"sv,
    "1800 kbps"sv, "2000 kbps"sv, "2500 kbps"sv, "3000 kbps"sv,
};
constexpr std::string_view VB27[] = {
    "128 kbps"sv, "288 kbps"sv, "528 kbps"sv, "816 kbps"sv, "1200 kbps"sv, "1600 kbps"sv, "1800 kbps"sv,
    "2000 kbps"sv, "2500 kbps"sv,
};
constexpr std::string_view VB28[] = {
    "384 kbps"sv, "600 kbps"sv, "768 kbps"sv, "1000 kbps"sv, "1200 kbps"sv, "1500 kbps"sv, "1800 kbps"sv,
    "2000 kbps"sv, "2500 kbps"sv, "3000 kbps"sv, "3500 kbps"sv,
};
// VB19 without 2500 kbps: position 9 is 3000 here and 2500 there.
constexpr std::string_view VB29[] = {
    "192 kbps"sv, "384 kbps"sv, "600 kbps"sv, "768 kbps"sv, "1000 kbps"sv, "1200 kbps"sv, "1500 kbps"sv,
    "1800 kbps"sv, "2000 kbps"sv, "3000 kbps"sv, "4000 kbps"sv,
};
constexpr std::string_view VB30[] = {
    "816 kbps"sv, "1000 kbps"sv, "1200 kbps"sv, "1600 kbps"sv, "1800 kbps"sv, "2000 kbps"sv, "2500 kbps"sv,
    "3000 kbps"sv, "4000 kbps"sv,
};
constexpr std::string_view VB31[] = {
    "128 kbps"sv, "288 kbps"sv, "528 kbps"sv, "816 kbps"sv, "1200 kbps"sv, "1600 kbps"sv, "1800 kbps"sv,
    "2000 kbps"sv, "2500 kbps"sv, "3000 kbps"sv,
};
constexpr std::string_view VB32[] = {
    "128 kbps"sv, "288 kbps"sv, "528 kbps"sv, "768 kbps"sv, "816 kbps"sv, "1200 kbps"sv, "1600 kbps"sv,
    "1800 kbps"sv, "2000 kbps"sv, "2500 kbps"sv, "3000 kbps"sv,
};
constexpr std::string_view VB33[] = {
    "600 kbps"sv, "768 kbps"sv, "1000 kbps"sv, "1200 kbps"sv, "1500 kbps"sv, "1800 kbps"sv, "2000 kbps"sv,
    "2500 kbps"sv, "3000 kbps"sv, "3500 kbps"sv,
};
// VB33 plus 4000 kbps at position 10.
constexpr std::string_view VB34[] = {
    "600 kbps"sv, "768 kbps"sv, "1000 kbps"sv, "1200 kbps"sv, "1500 kbps"sv, "1800 kbps"sv, "2000 kbps"sv,
    "2500 kbps"sv, "3000 kbps"sv, "3500 kbps"sv, "4000 kbps"sv,
};
constexpr std::string_view VB35[] = {
    "128 kbps"sv, "288 kbps"sv, "528 kbps"sv, "600 kbps"sv, "816 kbps"sv, "1000 kbps"sv, "1200 kbps"sv,
    "1600 kbps"sv, "1800 kbps"sv, "2000 kbps"sv, "2500 kbps"sv, "3000 kbps"sv,
};
// VB30 with 528 and 600 kbps in front, so each rate of that list is two positions higher here.
constexpr std::string_view VB36[] = {
    "528 kbps"sv, "600 kbps"sv, "816 kbps"sv, "1000 kbps"sv, "1200 kbps"sv, "1600 kbps"sv, "1800 kbps"sv,
    "2000 kbps"sv, "2500 kbps"sv, "3000 kbps"sv, "4000 kbps"sv,
};
// VB38 differs only at position 1, where it has 600 kbps in place of 768. Both go from 2000 to
// 3000 kbps without 2500.
constexpr std::string_view VB37[] = {
    "528 kbps"sv, "768 kbps"sv, "816 kbps"sv, "1200 kbps"sv, "1600 kbps"sv, "1800 kbps"sv, "2000 kbps"sv,
    "3000 kbps"sv, "4000 kbps"sv,
};
constexpr std::string_view VB38[] = {
    "528 kbps"sv, "600 kbps"sv, "816 kbps"sv, "1200 kbps"sv, "1600 kbps"sv, "1800 kbps"sv, "2000 kbps"sv,
    "3000 kbps"sv, "4000 kbps"sv,
};
// The same text as VB0 and AR0. The text alone does not tell which kind of list an item came from;
// the kind is in the list's record in Lists.
constexpr std::string_view FR0[] = {
    "无视频"sv,
};
// 24000/1001 is about 23.976: this list writes it cut off as "23.97", while FR5, FR6 and FR7 write
// it rounded as "23.98". A lookup by exact text that works for one spelling misses the other.
constexpr std::string_view FR1[] = {
    "保持原帧速率"sv, "10.00"sv, "13.00"sv, "15.00"sv, "18.00"sv, "20.00"sv, "23.00"sv, "23.97"sv, "24.00"sv,
    "25.00"sv, "29.97"sv, "30.00"sv,
};
// Rates are written without decimals, so "15" here and "15.00" in FR1 are equal as numbers but not
// as text.
constexpr std::string_view FR2[] = {
    "1"sv, "2"sv, "3"sv, "5"sv, "10"sv, "12"sv, "15"sv,
};
// FR2 plus "25" at position 7.
constexpr std::string_view FR3[] = {
    "1"sv, "2"sv, "3"sv, "5"sv, "10"sv, "12"sv, "15"sv, "25"sv,
};
// 25.00 is at position 1 here, at 3 in FR5, at 7 in FR6 and at 9 in FR1: a rate has to be carried
// between these lists by its value.
constexpr std::string_view FR4[] = {
    "保持原帧速率"sv, "25.00"sv, "29.97"sv, "30.00"sv,
};
constexpr std::string_view FR5[] = {
    "保持原帧速率"sv, "23.98"sv, "24.00"sv, "25.00"sv, "29.97"sv, "30.00"sv,
};
// FR5 with 10, 12, 15 and 20 put in after the "keep" item, so its remaining rates stand four
// positions higher here.
constexpr std::string_view FR6[] = {
    "保持原帧速率"sv, "10.00"sv, "12.00"sv, "15.00"sv, "20.00"sv, "23.98"sv, "24.00"sv, "25.00"sv, "29.97"sv,
    "30.00"sv,
};
// Has no "keep" item: position 0 is 15.00, a real rate.
constexpr std::string_view FR7[] = {
    "15.00"sv, "23.98"sv, "29.97"sv,
};
// The audio lists are numbered from 1. There is no AB0 with a "none" text, so each audio item is a
// real rate.
constexpr std::string_view AB1[] = {
    "16 kbps"sv, "24 kbps"sv, "32 kbps"sv, "40 kbps"sv, "48 kbps"sv, "56 kbps"sv, "64 kbps"sv, "80 kbps"sv,
    "96 kbps"sv, "112 kbps"sv, "128 kbps"sv, "144 kbps"sv, "160 kbps"sv, "192 kbps"sv, "224 kbps"sv,
    "256 kbps"sv, "320 kbps"sv,
};
// The eight rates of the AMR narrowband codec. They need a decimal reading: taken as whole
// numbers, 5.15 and 5.9 would both become 5, and 7.4 and 7.95 both 7.
constexpr std::string_view AB2[] = {
    "4.75 kbps"sv, "5.15 kbps"sv, "5.9 kbps"sv, "6.7 kbps"sv, "7.4 kbps"sv, "7.95 kbps"sv, "10.2 kbps"sv,
    "12.2 kbps"sv,
};
// 112 and 116 are two separate items, four apart; neither is a repeat of the other.
constexpr std::string_view AB3[] = {
    "48 kbps"sv, "56 kbps"sv, "64 kbps"sv, "80 kbps"sv, "96 kbps"sv, "112 kbps"sv, "116 kbps"sv, "128 kbps"sv,
};
// AB3 with 32 kbps in front, so 128 kbps is at position 8 here and at 7 there.
constexpr std::string_view AB4[] = {
    "32 kbps"sv, "48 kbps"sv, "56 kbps"sv, "64 kbps"sv, "80 kbps"sv, "96 kbps"sv, "112 kbps"sv, "116 kbps"sv,
    "128 kbps"sv,
};
constexpr std::string_view AB5[] = {
    "64 kbps"sv, "96 kbps"sv, "128 kbps"sv, "160 kbps"sv, "192 kbps"sv,
};
constexpr std::string_view AB6[] = {
    "5 kbps"sv, "6 kbps"sv, "7 kbps"sv, "8 kbps"sv, "10 kbps"sv, "12 kbps"sv,
};
// Plain numbers in hertz without a unit, unlike the bitrate items, which carry "kbps".
constexpr std::string_view SR1[] = {
    "11025"sv, "16000"sv, "22050"sv, "32000"sv, "44100"sv, "48000"sv,
};
// With one item there is no real choice: position 0 is the only valid one.
constexpr std::string_view SR2[] = {
    "8000"sv,
};
// SR1 with 8000 in front: 44100 is at position 5 here and at 4 there.
constexpr std::string_view SR3[] = {
    "8000"sv, "11025"sv, "16000"sv, "22050"sv, "32000"sv, "44100"sv, "48000"sv,
};
// A quarter, a half and the whole of 44100; 48000 and its fractions are absent.
constexpr std::string_view SR4[] = {
    "11025"sv, "22050"sv, "44100"sv,
};
// SR6 plus 24000 at position 1, a rate found in no other list.
constexpr std::string_view SR5[] = {
    "22050"sv, "24000"sv, "32000"sv, "44100"sv, "48000"sv,
};
constexpr std::string_view SR6[] = {
    "22050"sv, "32000"sv, "44100"sv, "48000"sv,
};
constexpr std::string_view AR0[] = {
    "无视频"sv,
};
// The ratio stands inside the Chinese text and has to be picked out of it: 37:20 is 1.85 and 47:20
// is 2.35. Item 0 means "keep the original" and holds no ratio.
constexpr std::string_view AR1[] = {
    "保持原视频模式"sv, "普通视频4:3模式"sv, "宽屏视频16:9模式"sv, "宽屏视频37:20模式"sv, "宽屏视频47:20模式"sv,
};
// The first two items of AR1, so positions 0 and 1 mean the same in both.
constexpr std::string_view AR2[] = {
    "保持原视频模式"sv, "普通视频4:3模式"sv,
};

// One record per list: name, the choice it belongs to, items. The compiler does not check that the
// three agree, so a row copied from its neighbour needs all three changed. The groups start at 0
// (SZ), 33 (VB), 72 (FR), 80 (AB), 86 (SR) and 92 (AR): 33 + 39 + 8 + 6 + 6 + 3 = 95. As AB and SR
// count from 1, AB1 is at 80 and SR1 at 86. ChoiceListCount has to change with the rows: one row
// too many does not compile.
constexpr TChoiceList Lists[ChoiceListCount] = {
    {"SZ0", TParamCombo::Size, SZ0},
    {"SZ1", TParamCombo::Size, SZ1},
    {"SZ2", TParamCombo::Size, SZ2},
    {"SZ3", TParamCombo::Size, SZ3},
    {"SZ4", TParamCombo::Size, SZ4},
    {"SZ5", TParamCombo::Size, SZ5},
    {"SZ6", TParamCombo::Size, SZ6},
    {"SZ7", TParamCombo::Size, SZ7},
    {"SZ8", TParamCombo::Size, SZ8},
    {"SZ9", TParamCombo::Size, SZ9},
    {"SZ10", TParamCombo::Size, SZ10},
    {"SZ11", TParamCombo::Size, SZ11},
    {"SZ12", TParamCombo::Size, SZ12},
    {"SZ13", TParamCombo::Size, SZ13},
    {"SZ14", TParamCombo::Size, SZ14},
    {"SZ15", TParamCombo::Size, SZ15},
    {"SZ16", TParamCombo::Size, SZ16},
    {"SZ17", TParamCombo::Size, SZ17},
    {"SZ18", TParamCombo::Size, SZ18},
    {"SZ19", TParamCombo::Size, SZ19},
    {"SZ20", TParamCombo::Size, SZ20},
    {"SZ21", TParamCombo::Size, SZ21},
    {"SZ22", TParamCombo::Size, SZ22},
    {"SZ23", TParamCombo::Size, SZ23},
    {"SZ24", TParamCombo::Size, SZ24},
    {"SZ25", TParamCombo::Size, SZ25},
    {"SZ26", TParamCombo::Size, SZ26},
    {"SZ27", TParamCombo::Size, SZ27},
    {"SZ28", TParamCombo::Size, SZ28},
    {"SZ29", TParamCombo::Size, SZ29},
    {"SZ30", TParamCombo::Size, SZ30},
    {"SZ31", TParamCombo::Size, SZ31},
    {"SZ32", TParamCombo::Size, SZ32},
    {"VB0", TParamCombo::VideoBitrate, VB0},
    {"VB1", TParamCombo::VideoBitrate, VB1},
    {"VB2", TParamCombo::VideoBitrate, VB2},
    {"VB3", TParamCombo::VideoBitrate, VB3},
    {"VB4", TParamCombo::VideoBitrate, VB4},
    {"VB5", TParamCombo::VideoBitrate, VB5},
    {"VB6", TParamCombo::VideoBitrate, VB6},
    {"VB7", TParamCombo::VideoBitrate, VB7},
    {"VB8", TParamCombo::VideoBitrate, VB8},
    {"VB9", TParamCombo::VideoBitrate, VB9},
    {"VB10", TParamCombo::VideoBitrate, VB10},
    {"VB11", TParamCombo::VideoBitrate, VB11},
    {"VB12", TParamCombo::VideoBitrate, VB12},
    {"VB13", TParamCombo::VideoBitrate, VB13},
    {"VB14", TParamCombo::VideoBitrate, VB14},
    {"VB15", TParamCombo::VideoBitrate, VB15},
    {"VB16", TParamCombo::VideoBitrate, VB16},
    {"VB17", TParamCombo::VideoBitrate, VB17},
    {"VB18", TParamCombo::VideoBitrate, VB18},
    {"VB19", TParamCombo::VideoBitrate, VB19},
    {"VB20", TParamCombo::VideoBitrate, VB20},
    {"VB21", TParamCombo::VideoBitrate, VB21},
    {"VB22", TParamCombo::VideoBitrate, VB22},
    {"VB23", TParamCombo::VideoBitrate, VB23},
    {"VB24", TParamCombo::VideoBitrate, VB24},
    {"VB25", TParamCombo::VideoBitrate, VB25},
    {"VB26", TParamCombo::VideoBitrate, VB26},
    {"VB27", TParamCombo::VideoBitrate, VB27},
    {"VB28", TParamCombo::VideoBitrate, VB28},
    {"VB29", TParamCombo::VideoBitrate, VB29},
    {"VB30", TParamCombo::VideoBitrate, VB30},
    {"VB31", TParamCombo::VideoBitrate, VB31},
    {"VB32", TParamCombo::VideoBitrate, VB32},
    {"VB33", TParamCombo::VideoBitrate, VB33},
    {"VB34", TParamCombo::VideoBitrate, VB34},
    {"VB35", TParamCombo::VideoBitrate, VB35},
    {"VB36", TParamCombo::VideoBitrate, VB36},
    {"VB37", TParamCombo::VideoBitrate, VB37},
    {"VB38", TParamCombo::VideoBitrate, VB38},
    {"FR0", TParamCombo::FrameRate, FR0},
    {"FR1", TParamCombo::FrameRate, FR1},
    {"FR2", TParamCombo::FrameRate, FR2},
    {"FR3", TParamCombo::FrameRate, FR3},
    {"FR4", TParamCombo::FrameRate, FR4},
    {"FR5", TParamCombo::FrameRate, FR5},
    {"FR6", TParamCombo::FrameRate, FR6},
    {"FR7", TParamCombo::FrameRate, FR7},
    {"AB1", TParamCombo::AudioBitrate, AB1},
    {"AB2", TParamCombo::AudioBitrate, AB2},
    {"AB3", TParamCombo::AudioBitrate, AB3},
    {"AB4", TParamCombo::AudioBitrate, AB4},
    {"AB5", TParamCombo::AudioBitrate, AB5},
    {"AB6", TParamCombo::AudioBitrate, AB6},
    {"SR1", TParamCombo::SampleRate, SR1},
    {"SR2", TParamCombo::SampleRate, SR2},
    {"SR3", TParamCombo::SampleRate, SR3},
    {"SR4", TParamCombo::SampleRate, SR4},
    {"SR5", TParamCombo::SampleRate, SR5},
    {"SR6", TParamCombo::SampleRate, SR6},
    {"AR0", TParamCombo::Aspect, AR0},
    {"AR1", TParamCombo::Aspect, AR1},
    {"AR2", TParamCombo::Aspect, AR2},
};

}  // namespace

// The array converts to a span, so no record is copied. It has static storage, so the span stays
// valid for the whole run, and it is built at compile time, so start-up code in other files can
// call this before main. Records come in the order of Lists, and callers cannot change them.
std::span<const TChoiceList> ChoiceLists() { return Lists; }

}  // namespace catalogue
