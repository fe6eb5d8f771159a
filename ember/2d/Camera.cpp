#include "ember/2d/Camera.h"

namespace ember {

Camera* Camera::_visitingCamera = nullptr;

} // namespace ember
