/*
 * Keeps transform state as vectors of matrices whose last element is the current one. The
 * type-based calls find their stack through stackFor, while the index-based projection calls check
 * the index and go straight to the list; both routes reach the same first projection stack. Loads
 * and multiplies change the top in place, so a caller that wants the old value back pushes first
 * and pops afterwards. Initialisation gives each stack one identity matrix and the pops refuse to
 * remove the last one, which is why the projection calls read back() without an emptiness test.
 */
#include "ember/renderer/MatrixStacks.h"

#include "ember/base/Log.h"

namespace ember {

void MatrixStacks::initMatrixStack()
{
    _modelViewMatrixStack.clear();
    _projectionMatrixStackList.clear();
    _textureMatrixStack.clear();

    _modelViewMatrixStack.push_back(Mat4::IDENTITY);
    // Builds one inner stack holding a single identity, so the list starts with index 0 as its one
    // valid index.
    _projectionMatrixStackList.emplace_back(1, Mat4::IDENTITY);
    _textureMatrixStack.push_back(Mat4::IDENTITY);
}

MatrixStacks::MatrixStack* MatrixStacks::stackFor(MATRIX_STACK_TYPE type)
{
    switch (type)
    {
    case MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW:
        return &_modelViewMatrixStack;
    case MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION:
        // The type-based calls work on projection stack 0 only: pushMatrix with this type and
        // pushProjectionMatrix(0) change the same stack.
        return _projectionMatrixStackList.empty() ? nullptr : &_projectionMatrixStackList.front();
    case MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE:
        return &_textureMatrixStack;
    }
    return nullptr;
}

void MatrixStacks::pushMatrix(MATRIX_STACK_TYPE type)
{
    MatrixStack* stack = stackFor(type);
    if (!stack || stack->empty()) return;
    // Duplicating the top leaves the current transform unchanged until the next load or multiply;
    // push_back copes with an argument that lives in the same vector.
    stack->push_back(stack->back());
}

void MatrixStacks::pushMatrix(MATRIX_STACK_TYPE type, const Mat4& mat)
{
    MatrixStack* stack = stackFor(type);
    if (!stack || stack->empty()) return;
    stack->push_back(mat);
}

void MatrixStacks::popMatrix(MATRIX_STACK_TYPE type)
{
    MatrixStack* stack = stackFor(type);
    // The last matrix stays: every stack keeps a top to read.
    if (!stack || stack->size() <= 1)
    {
        log("MatrixStacks::popMatrix: the stack holds only its last matrix");
        return;
    }
    stack->pop_back();
}

void MatrixStacks::loadIdentityMatrix(MATRIX_STACK_TYPE type)
{
    loadMatrix(type, Mat4::IDENTITY);
}

void MatrixStacks::loadMatrix(MATRIX_STACK_TYPE type, const Mat4& mat)
{
    MatrixStack* stack = stackFor(type);
    if (!stack || stack->empty()) return;
    stack->back() = mat;
}

void MatrixStacks::multiplyMatrix(MATRIX_STACK_TYPE type, const Mat4& mat)
{
    MatrixStack* stack = stackFor(type);
    if (!stack || stack->empty()) return;
    // The new matrix goes on the right, so with a top of A, multiplying by B and then C leaves A *
    // B * C.
    stack->back() = stack->back() * mat;
}

// The reference points into the vector, so a later push, pop or load on that stack can change or
// invalidate it; copy the matrix to keep it.
const Mat4& MatrixStacks::getMatrix(MATRIX_STACK_TYPE type) const
{
    const MatrixStack* stack = const_cast<MatrixStacks*>(this)->stackFor(type);
    // Unknown kinds read the model-view stack.
    if (!stack) stack = &_modelViewMatrixStack;
    return stack->empty() ? Mat4::IDENTITY : stack->back();
}

namespace {

bool validProjectionIndex(size_t index, size_t count, const char* operation)
{
    // With one projection stack, index 0 passes and index 1 is logged and refused. The operation
    // name only serves the log line.
    if (index < count) return true;
    log("MatrixStacks::%s: no projection stack %zu", operation, index);
    return false;
}

} // namespace

void MatrixStacks::pushProjectionMatrix(size_t index)
{
    if (!validProjectionIndex(index, _projectionMatrixStackList.size(), "pushProjectionMatrix")) return;
    MatrixStack& stack = _projectionMatrixStackList[index];
    stack.push_back(stack.back());
}

void MatrixStacks::popProjectionMatrix(size_t index)
{
    if (!validProjectionIndex(index, _projectionMatrixStackList.size(), "popProjectionMatrix")) return;
    MatrixStack& stack = _projectionMatrixStackList[index];
    if (stack.size() <= 1)
    {
        log("MatrixStacks::popProjectionMatrix: the stack holds only its last matrix");
        return;
    }
    stack.pop_back();
}

void MatrixStacks::loadProjectionIdentityMatrix(size_t index)
{
    loadProjectionMatrix(Mat4::IDENTITY, index);
}

void MatrixStacks::loadProjectionMatrix(const Mat4& mat, size_t index)
{
    if (!validProjectionIndex(index, _projectionMatrixStackList.size(), "loadProjectionMatrix")) return;
    _projectionMatrixStackList[index].back() = mat;
}

void MatrixStacks::multiplyProjectionMatrix(const Mat4& mat, size_t index)
{
    if (!validProjectionIndex(index, _projectionMatrixStackList.size(), "multiplyProjectionMatrix")) return;
    Mat4& top = _projectionMatrixStackList[index].back();
    top = top * mat;
}

const Mat4& MatrixStacks::getProjectionMatrix(size_t index) const
{
    // A bad index still yields a usable reference, the identity, after the log line.
    if (!validProjectionIndex(index, _projectionMatrixStackList.size(), "getProjectionMatrix")) return Mat4::IDENTITY;
    return _projectionMatrixStackList[index].back();
}

void MatrixStacks::getClipTransform(Mat4* out) const
{
    if (!out) return;
    *out = getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION) * getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

} // namespace ember
