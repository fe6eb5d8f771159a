// The model-view, projection and texture matrix stacks drawing code pushes
// and multiplies. There is one projection stack per view (more than one
// only for multi-view drawing); each stack always keeps a top to read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ember/math/Mat4.h"

namespace ember {

class MatrixStacks
{
public:
    enum class MATRIX_STACK_TYPE
    {
        MATRIX_STACK_MODELVIEW,
        MATRIX_STACK_PROJECTION,
        MATRIX_STACK_TEXTURE
    };

    MatrixStacks() { initMatrixStack(); }

    // Every stack back to the identity alone.
    void initMatrixStack();
    void resetMatrixStack() { initMatrixStack(); }
    void pushMatrix(MATRIX_STACK_TYPE type);
    // Pushes `mat` as the new top: a push and a load in one copy.
    void pushMatrix(MATRIX_STACK_TYPE type, const Mat4& mat);
    // The visit's pair, once per node and frame: push `mat` on the
    // model-view stack, and pop it again.
    void pushModelView(const Mat4& mat) { _modelViewMatrixStack.push_back(mat); }
    void popModelView()
    {
        if (_modelViewMatrixStack.size() > 1)
            _modelViewMatrixStack.pop_back();
        else
            popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW); // refuses, with a log line
    }
    void popMatrix(MATRIX_STACK_TYPE type);
    void loadIdentityMatrix(MATRIX_STACK_TYPE type);
    void loadMatrix(MATRIX_STACK_TYPE type, const Mat4& mat);
    void multiplyMatrix(MATRIX_STACK_TYPE type, const Mat4& mat);
    const Mat4& getMatrix(MATRIX_STACK_TYPE type) const;

    void pushProjectionMatrix(size_t index);
    void popProjectionMatrix(size_t index);
    void loadProjectionIdentityMatrix(size_t index);
    void loadProjectionMatrix(const Mat4& mat, size_t index);
    void multiplyProjectionMatrix(const Mat4& mat, size_t index);
    const Mat4& getProjectionMatrix(size_t index) const;
    uint32_t getProjectionMatrixStackSize() const { return static_cast<uint32_t>(_projectionMatrixStackList.size()); }

    // Projection top × model-view top into `out` (ignored when null).
    void getClipTransform(Mat4* out) const;

private:
    using MatrixStack = std::vector<Mat4>;
    MatrixStack* stackFor(MATRIX_STACK_TYPE type);

    MatrixStack _modelViewMatrixStack;
    std::vector<MatrixStack> _projectionMatrixStackList;
    MatrixStack _textureMatrixStack;
};

} // namespace ember
