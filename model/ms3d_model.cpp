#include "model/model.h"
#include "model/ms3d_reader.h"
#include "model/report.h"

MS3DModel::~MS3DModel() = default;

bool MS3DModel::load(const char* path) {
    const char* failure = ms3d::loadFile(path, *this);
    if (failure) {
        reportModelFailure(path, failure);
        return false;
    }
    return true;
}
