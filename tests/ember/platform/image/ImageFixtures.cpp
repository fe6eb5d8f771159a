/*
 * Encodes raw pixels into PNG, JPEG, TIFF and WebP files with the usual libraries, compresses
 * bytes with gzip, and writes 16- and 32-bit integers into byte buffers, all as input for the
 * image tests. The encoders are independent and share no state. Each returns a finished file as
 * Bytes; TIFF alone passes through a temporary file on disk.
 */
#include "ImageFixtures.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>
#include <webp/encode.h>
#include <zlib.h>

namespace ember::test {

namespace {

// Appends each chunk libpng produces to the Bytes that encodePNG registered as the io pointer.
void pngWrite(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Nothing is buffered, but a function is still supplied: given null, libpng would fall back to a
// flush that treats the io pointer as a FILE.
void pngFlush(png_structp) {}

} // namespace

Bytes encodePNG(const PngRecipe& recipe)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports fatal errors by jumping back here; the structures are freed and the caller
    // gets an empty result.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    png_set_IHDR(png, info, png_uint_32(recipe.width), png_uint_32(recipe.height), recipe.bitDepth, recipe.colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // Takes whole RGB triples and ignores a leftover: 7 bytes give 2 entries.
    for (std::size_t i = 0; i + 2 < recipe.palette.size(); i += 3)
        palette.push_back({recipe.palette[i], recipe.palette[i + 1], recipe.palette[i + 2]});
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    png_color_16 grey{};
    // A negative trnsGrey means no grey key, so 0 is a valid one. When a key is set, trnsAlpha is
    // ignored.
    if (recipe.trnsGrey >= 0) {
        grey.gray = png_uint_16(recipe.trnsGrey);
        png_set_tRNS(png, info, nullptr, 0, &grey);
    } else if (!recipe.trnsAlpha.empty()) {
        png_set_tRNS(png, info, recipe.trnsAlpha.data(), int(recipe.trnsAlpha.size()), nullptr);
    }
    png_write_info(png, info);
    // The row size comes from the data, which suits any bit depth. Rows must be equally long and
    // the height must not be zero.
    const std::size_t rowBytes = recipe.rows.size() / std::size_t(recipe.height);
    for (int y = 0; y < recipe.height; ++y)
        png_write_row(png, recipe.rows.data() + std::size_t(y) * rowBytes);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes encodeJPEG(int width, int height, int components, const Bytes& pixels)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    // The default handler for fatal errors ends the process, so this function has no failure
    // result.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer the library allocates the memory itself. Pointer and size are final only
    // after jpeg_finish_compress, and the caller must free the buffer.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // Reads in_color_space, so that must be set first; the quality comes after because this call
    // resets it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // jpeg_write_scanlines advances next_scanline, which both picks the row and ends the loop.
        JSAMPROW row = const_cast<unsigned char*>(pixels.data()) + std::size_t(cinfo.next_scanline) * width * components;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

Bytes encodeTIFF(int width, int height, const Bytes& rgba, bool bigEndian)
{
    // The process id and byte order in the name keep concurrent test processes and the two
    // variants apart.
    const auto path = std::filesystem::temp_directory_path() /
                      ("ember_tiff_" + std::to_string(::getpid()) + (bigEndian ? "_b.tif" : "_l.tif"));
    TIFF* tif = TIFFOpen(path.c_str(), bigEndian ? "wb" : "wl");
    if (!tif)
        return {};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, std::uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, std::uint32_t(height));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    // Associated alpha means the colours are already multiplied by alpha. The samples are written
    // unchanged, so the caller must supply them that way.
    std::uint16_t extra = EXTRASAMPLE_ASSOCALPHA;
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, std::uint32_t(height));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    for (int y = 0; y < height; ++y)
        TIFFWriteScanline(tif, const_cast<unsigned char*>(rgba.data()) + std::size_t(y) * width * 4, std::uint32_t(y), 0);
    // Closing writes out the directory, so it must happen before the file is read back.
    TIFFClose(tif);
    std::ifstream in(path, std::ios::binary);
    Bytes out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return out;
}

// Any component count other than 4 is treated as RGB. Encoding is lossless, except that colours
// under fully transparent pixels may change. A failed encode has size 0 and gives an empty result.
Bytes encodeWebP(int width, int height, int components, const Bytes& pixels)
{
    uint8_t* output = nullptr;
    const std::size_t size = components == 4
                                 ? WebPEncodeLosslessRGBA(pixels.data(), width, height, width * 4, &output)
                                 : WebPEncodeLosslessRGB(pixels.data(), width, height, width * 3, &output);
    Bytes out(output, output + size);
    WebPFree(output);
    return out;
}

Bytes gzip(const Bytes& data)
{
    z_stream stream{};
    // Adding 16 to the window bits selects a gzip wrapper instead of a zlib one.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // Room for the worst case lets a single deflate call with Z_FINISH complete the stream; the
    // surplus is trimmed afterwards.
    Bytes out(deflateBound(&stream, uLong(data.size())) + 32);
    stream.next_in = const_cast<Bytes::value_type*>(data.data());
    stream.avail_in = uInt(data.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Overwrites bytes in place, so at + 1 must lie inside the buffer: 0x1234 is stored as 34 12, and
// higher bits are dropped.
void putLE16(Bytes& b, std::size_t at, std::uint32_t v)
{
    b[at] = static_cast<unsigned char>(v);
    b[at + 1] = static_cast<unsigned char>(v >> 8);
}

void putLE32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// High byte first: 0x1234 is stored as 12 34.
void putBE16(Bytes& b, std::size_t at, std::uint32_t v)
{
    b[at] = static_cast<unsigned char>(v >> 8);
    b[at + 1] = static_cast<unsigned char>(v);
}

} // namespace ember::test
