// The colour fixtures of the end-to-end tests, made with littleCMS as a
// colour-managed viewer's reference:
//
//   colour_fixture profile KIND FILE       writes an ICC profile: display-p3,
//                                          adobe-rgb, wide-monitor (Adobe RGB
//                                          primaries, gamma 1.8) or
//                                          swapped-monitor (sRGB with its red
//                                          and green primaries swapped)
//   colour_fixture jpeg FILE PROFILE W H RRGGBB...
//                                          writes a W x H JPEG of upright
//                                          stripes of the colours, left to
//                                          right (quality 100, no chroma
//                                          subsampling), with the profile
//                                          embedded ("-": untagged)
//   colour_fixture expect FROM TO RRGGBB...
//                                          prints each colour converted from
//                                          profile FROM to profile TO ("-":
//                                          sRGB), perceptual with black-point
//                                          compensation, as RRGGBB lines
//   colour_fixture set-property NAME FILE  sets the root window's property
//                                          NAME to the file's bytes (8-bit
//                                          CARDINAL, as colour managers do)
//
// Exits 1 with a message on stderr when something cannot be done.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <lcms2.h>
#include <string>
#include <vector>
#include <xcb/xcb.h>
// libjpeg's header needs FILE and size_t before it.
#include <jpeglib.h>

namespace {

using Bytes = std::vector<unsigned char>;

[[noreturn]] void die(const std::string &message)
{
    std::fprintf(stderr, "colour_fixture: %s\n", message.c_str());
    std::exit(1);
}

Bytes readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        die("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string &path, const Bytes &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
        die("cannot write " + path);
}

struct Rgb {
    unsigned char r, g, b;
};

Rgb parseColour(const std::string &text)
{
    if (text.size() != 6)
        die("not a RRGGBB colour: " + text);
    const unsigned long value = std::strtoul(text.c_str(), nullptr, 16);
    return {static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 8),
            static_cast<unsigned char>(value)};
}

cmsHPROFILE rgbProfile(cmsCIExyY white, cmsCIExyYTRIPLE primaries, cmsToneCurve *curve)
{
    cmsToneCurve *curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    return profile;
}

cmsHPROFILE builtProfile(const std::string &kind)
{
    const cmsCIExyY d65{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE adobe{{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}};
    if (kind == "display-p3") {
        // The sRGB curve, as Display P3 uses it.
        const double srgb[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
        return rgbProfile(d65, {{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}},
                          cmsBuildParametricToneCurve(nullptr, 4, srgb));
    }
    if (kind == "adobe-rgb")
        return rgbProfile(d65, adobe, cmsBuildGamma(nullptr, 563.0 / 256.0));
    if (kind == "wide-monitor")
        return rgbProfile(d65, adobe, cmsBuildGamma(nullptr, 1.8));
    if (kind == "swapped-monitor")
        return rgbProfile(d65, {{0.30, 0.60, 1}, {0.64, 0.33, 1}, {0.15, 0.06, 1}},
                          cmsBuildGamma(nullptr, 2.2));
    die("no such profile: " + kind);
}

Bytes profileBytes(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    if (!profile || !cmsSaveProfileToMem(profile, nullptr, &size))
        die("cannot save the profile");
    Bytes bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    return bytes;
}

cmsHPROFILE openProfile(const std::string &path)
{
    if (path == "-")
        return cmsCreate_sRGBProfile();
    const Bytes bytes = readFile(path);
    cmsHPROFILE profile = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
    if (!profile)
        die("not a profile: " + path);
    return profile;
}

void writeJpeg(const std::string &path, const std::string &profilePath, int width, int height,
               const std::vector<Rgb> &colours)
{
    Bytes row(std::size_t(width) * 3);
    for (int x = 0; x < width; ++x) {
        const Rgb c = colours[std::size_t(x) * colours.size() / std::size_t(width)];
        row[std::size_t(x) * 3] = c.r;
        row[std::size_t(x) * 3 + 1] = c.g;
        row[std::size_t(x) * 3 + 2] = c.b;
    }
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        die("cannot write " + path);
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    info.comp_info[0].h_samp_factor = 1;
    info.comp_info[0].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    if (profilePath != "-") {
        const Bytes profile = readFile(profilePath);
        jpeg_write_icc_profile(&info, profile.data(), unsigned(profile.size()));
    }
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    if (std::fclose(file) != 0)
        die("cannot write " + path);
}

void printExpected(const std::string &from, const std::string &to, const std::vector<Rgb> &colours)
{
    cmsHPROFILE source = openProfile(from);
    cmsHPROFILE target = openProfile(to);
    cmsHTRANSFORM transform = cmsCreateTransform(
        source, TYPE_RGB_8, target, TYPE_RGB_8, INTENT_PERCEPTUAL, cmsFLAGS_BLACKPOINTCOMPENSATION);
    if (!transform)
        die("no transform from " + from + " to " + to);
    for (const Rgb &colour : colours) {
        Rgb out{};
        cmsDoTransform(transform, &colour, &out, 1);
        std::printf("%02x%02x%02x\n", out.r, out.g, out.b);
    }
    cmsDeleteTransform(transform);
    cmsCloseProfile(source);
    cmsCloseProfile(target);
}

void setRootProperty(const std::string &name, const Bytes &value)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        die("cannot reach the X server");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.c_str()), nullptr);
    if (!atom)
        die("cannot name " + name);
    xcb_generic_error_t *error = xcb_request_check(
        connection,
        xcb_change_property_checked(connection, XCB_PROP_MODE_REPLACE, root, atom->atom,
                                    XCB_ATOM_CARDINAL, 8, uint32_t(value.size()), value.data()));
    std::free(atom);
    if (error)
        die("cannot set " + name);
    xcb_disconnect(connection);
}

std::vector<Rgb> colours(int argc, char **argv, int first)
{
    std::vector<Rgb> list;
    for (int i = first; i < argc; ++i)
        list.push_back(parseColour(argv[i]));
    if (list.empty())
        die("no colours");
    return list;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "profile" && argc == 4) {
        writeFile(argv[3], profileBytes(builtProfile(argv[2])));
    } else if (command == "jpeg" && argc >= 7) {
        writeJpeg(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]), colours(argc, argv, 6));
    } else if (command == "expect" && argc >= 5) {
        printExpected(argv[2], argv[3], colours(argc, argv, 4));
    } else if (command == "set-property" && argc == 4) {
        setRootProperty(argv[2], readFile(argv[3]));
    } else {
        die("usage: profile KIND FILE | jpeg FILE PROFILE W H RRGGBB... | "
            "expect FROM TO RRGGBB... | set-property NAME FILE");
    }
    return 0;
}
