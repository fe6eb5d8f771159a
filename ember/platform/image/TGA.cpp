/*
 * Decodes Truevision TGA bytes in memory into a heap record of tightly packed pixels, with red and
 * blue swapped from 24 bits up. tgaLoadBuffer runs the steps in a fixed order: parse the header,
 * reject unusable types, sizes and depths, check that the data could fill the image, allocate,
 * decode, then flip. Later steps rely on what earlier ones checked, so the two loaders need a
 * validated record whose imageData is already allocated. Failures after the record exists are
 * reported through its status.
 */
#include "ember/platform/image/TGA.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "ember/base/Log.h"

namespace ember {

namespace {

// A packet header keeps its count, less one, in the low seven bits: 127 means 128 pixels.
constexpr int kMaxPixelsPerPacket = 128;

// The depths tgaLoadBuffer admits, 8 to 32 bits, give 1 to 4 bytes. The loaders rely on that: zero
// would divide by zero in the raw packet check.
std::size_t pixelBytes(const TGARecord* record)
{
    return std::size_t(record->pixelDepth / 8);
}

// The largest accepted case, 32767 x 32767 x 4 = 4294705156, still fits an unsigned 32-bit size.
std::size_t imageBytes(const TGARecord* record)
{
    return std::size_t(record->width) * std::size_t(record->height) * pixelBytes(record);
}

// Where the pixels start: after the header and the image ID field.
std::size_t dataOffset(const unsigned char* buffer)
{
    return std::size_t(kTGAHeaderSize) + buffer[0];
}

void swapRedBlue(unsigned char* pixel)
{
    std::swap(pixel[0], pixel[2]);
}

} // namespace

bool tgaLoadHeader(const unsigned char* buffer, ssize_t length, TGARecord* record)
{
    // The signed comparison also turns away negative lengths, which the later casts to size_t
    // would make huge.
    if (length < kTGAHeaderSize) {
        record->status = TGARecord::BAD_HEADER_OR_MEMORY;
        return false;
    }
    record->type = buffer[2];
    // Low byte first. A stored size above 32767 turns negative here, 0x8000 into -32768, and
    // tgaLoadBuffer then refuses it as not positive.
    record->width = std::int16_t(buffer[12] | (buffer[13] << 8));
    record->height = std::int16_t(buffer[14] | (buffer[15] << 8));
    record->pixelDepth = buffer[16];
    record->flipped = (buffer[17] & 0x20) ? 1 : 0;
    return true;
}

bool tgaLoadImageData(const unsigned char* buffer, ssize_t length, TGARecord* record)
{
    const std::size_t offset = dataOffset(buffer);
    const std::size_t total = imageBytes(record);
    if (std::size_t(length) < offset || std::size_t(length) - offset < total) {
        record->status = TGARecord::READ_SHORT;
        return false;
    }
    std::memcpy(record->imageData, buffer + offset, total);
    const std::size_t step = pixelBytes(record);
    if (record->pixelDepth >= 24) {
        for (std::size_t i = 0; i < total; i += step)
            swapRedBlue(record->imageData + i);
    }
    return true;
}

bool tgaLoadRLEImageData(const unsigned char* buffer, ssize_t length, TGARecord* record)
{
    const std::size_t end = std::size_t(length);
    const std::size_t step = pixelBytes(record);
    const std::size_t total = std::size_t(record->width) * std::size_t(record->height);
    std::size_t position = dataOffset(buffer);
    std::size_t written = 0;
    unsigned char* out = record->imageData;

    while (written < total) {
        if (position >= end)
            break;
        const unsigned char header = buffer[position++];
        const bool run = (header & 0x80) != 0;
        // A last packet may claim more pixels than are left; clipping keeps the writes inside
        // imageData. With 10 pixels left, header 0xFF (a run of 128) writes 10.
        const std::size_t count = std::min<std::size_t>((header & 0x7F) + 1u, total - written);
        if (run) {
            if (end - position < step)
                break;
            unsigned char pixel[4];
            std::memcpy(pixel, buffer + position, step);
            position += step;
            if (record->pixelDepth >= 24)
                swapRedBlue(pixel);
            for (std::size_t i = 0; i < count; ++i, ++written)
                std::memcpy(out + written * step, pixel, step);
        } else {
            // Dividing counts the whole pixels still available: 10 bytes at 3 bytes each hold 3,
            // so a raw packet of 4 ends the loop and is reported as READ_SHORT.
            if ((end - position) / step < count)
                break;
            for (std::size_t i = 0; i < count; ++i, ++written) {
                unsigned char* pixel = out + written * step;
                std::memcpy(pixel, buffer + position, step);
                position += step;
                if (record->pixelDepth >= 24)
                    swapRedBlue(pixel);
            }
        }
    }
    if (written < total) {
        record->status = TGARecord::READ_SHORT;
        return false;
    }
    return true;
}

void tgaFlipImage(TGARecord* record)
{
    const std::size_t rowBytes = std::size_t(record->width) * pixelBytes(record);
    auto* row = static_cast<unsigned char*>(std::malloc(rowBytes ? rowBytes : 1));
    if (!row) {
        // The rows and `flipped` stay as they were, and this replaces the OK status, which is why
        // tgaLoadBuffer sets OK before it flips.
        record->status = TGARecord::BAD_HEADER_OR_MEMORY;
        return;
    }
    for (int y = 0; y < record->height / 2; ++y) {
        unsigned char* top = record->imageData + std::size_t(y) * rowBytes;
        unsigned char* bottom = record->imageData + std::size_t(record->height - 1 - y) * rowBytes;
        std::memcpy(row, top, rowBytes);
        std::memcpy(top, bottom, rowBytes);
        std::memcpy(bottom, row, rowBytes);
    }
    std::free(row);
    record->flipped = 0;
}

TGARecord* tgaLoadBuffer(const unsigned char* buffer, ssize_t length)
{
    if (!buffer)
        return nullptr;
    auto* record = new (std::nothrow) TGARecord;
    if (!record)
        return nullptr;

    if (!tgaLoadHeader(buffer, length, record))
        return record;
    if (record->type != 2 && record->type != 3 && record->type != 10) {
        record->status = record->type == 1 ? TGARecord::COLOUR_MAPPED : TGARecord::UNSUPPORTED;
        return record;
    }
    // The record holds signed 16-bit sizes; a run-length pixel is held in
    // four bytes.
    if (record->width <= 0 || record->height <= 0) {
        record->status = TGARecord::BAD_HEADER_OR_MEMORY;
        return record;
    }
    if (record->pixelDepth < 8 || record->pixelDepth > 32) {
        record->status = TGARecord::UNSUPPORTED;
        return record;
    }

    // Refuse data that cannot hold the pixels before allocating for them:
    // a short file must not make us allocate what its header claims.
    const std::size_t available = std::size_t(length) > dataOffset(buffer)
                                      ? std::size_t(length) - dataOffset(buffer)
                                      : 0;
    const std::size_t pixels = std::size_t(record->width) * std::size_t(record->height);
    // Rounds up the number of run packets (one header, one pixel) the data can hold: 41 bytes at 3
    // bytes a pixel give 44 / 4 = 11, so at most 1408 pixels. The test is coarse and only spares a
    // hopeless allocation; the decoder still catches data that runs out.
    const std::size_t packets = (available + pixelBytes(record)) / (1 + pixelBytes(record));
    const bool tooShort = record->type == 10 ? pixels / kMaxPixelsPerPacket > packets
                                             : imageBytes(record) > available;
    if (tooShort) {
        record->status = TGARecord::READ_SHORT;
        return record;
    }

    record->imageData = static_cast<unsigned char*>(std::malloc(imageBytes(record)));
    if (!record->imageData) {
        record->status = TGARecord::BAD_HEADER_OR_MEMORY;
        return record;
    }
    const bool loaded = record->type == 10 ? tgaLoadRLEImageData(buffer, length, record)
                                           : tgaLoadImageData(buffer, length, record);
    if (!loaded)
        return record;
    record->status = TGARecord::OK;
    if (record->flipped)
        tgaFlipImage(record);
    return record;
}

void tgaDestroy(TGARecord* record)
{
    if (!record)
        return;
    std::free(record->imageData);
    delete record;
}

} // namespace ember
