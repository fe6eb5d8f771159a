#pragma once

namespace ember {

// Array kernels over column-major 4x4 float matrices. Every kernel reads its
// inputs fully before writing, so the destination may alias an input.
class MathUtil
{
public:
    // dst[i] = m[i] * scalar for all 16.
    static void multiplyMatrix(const float* m, float scalar, float* dst)
    {
        for (int i = 0; i < 16; ++i)
            dst[i] = m[i] * scalar;
    }

    // dst = m1 × m2: column j of dst is m1 applied to column j of m2.
    static void multiplyMatrix(const float* m1, const float* m2, float* dst)
    {
        float product[16];
        for (int col = 0; col < 4; ++col) {
            const float* c = m2 + col * 4;
            for (int row = 0; row < 4; ++row)
                product[col * 4 + row] = m1[row] * c[0] + m1[4 + row] * c[1] + m1[8 + row] * c[2] + m1[12 + row] * c[3];
        }
        for (int i = 0; i < 16; ++i)
            dst[i] = product[i];
    }

    static void transposeMatrix(const float* m, float* dst)
    {
        float t[16];
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col)
                t[row * 4 + col] = m[col * 4 + row];
        for (int i = 0; i < 16; ++i)
            dst[i] = t[i];
    }

    // M·(x, y, z, w); writes only the first three results.
    static void transformVec4(const float* m, float x, float y, float z, float w, float* dst)
    {
        const float rx = x * m[0] + y * m[4] + z * m[8] + w * m[12];
        const float ry = x * m[1] + y * m[5] + z * m[9] + w * m[13];
        const float rz = x * m[2] + y * m[6] + z * m[10] + w * m[14];
        dst[0] = rx;
        dst[1] = ry;
        dst[2] = rz;
    }

    // M·v, all four results.
    static void transformVec4(const float* m, const float* v, float* dst)
    {
        const float x = v[0], y = v[1], z = v[2], w = v[3];
        dst[0] = x * m[0] + y * m[4] + z * m[8] + w * m[12];
        dst[1] = x * m[1] + y * m[5] + z * m[9] + w * m[13];
        dst[2] = x * m[2] + y * m[6] + z * m[10] + w * m[14];
        dst[3] = x * m[3] + y * m[7] + z * m[11] + w * m[15];
    }

    // dst = p × q.
    static void crossVec3(const float* p, const float* q, float* dst)
    {
        const float x = p[1] * q[2] - p[2] * q[1];
        const float y = p[2] * q[0] - p[0] * q[2];
        const float z = p[0] * q[1] - p[1] * q[0];
        dst[0] = x;
        dst[1] = y;
        dst[2] = z;
    }
};

} // namespace ember
