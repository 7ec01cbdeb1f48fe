// Records held by the tests: a unique_ptr whose deleter is the module's own free, so
// that a failing assertion leaks nothing and no test ends in a row of frees.
#pragma once
#include <memory>

#include "audio/SAM.h"
#include "audio/SMP.h"
#include "image/IMG.h"
#include "image/RASTER.h"

namespace zorptest {

// Calls a module's free (which takes the address of the caller's pointer).
template <auto moduleFree>
struct FreeWith {
    template <class Record>
    void operator()(Record *record) const {
        moduleFree(&record);
    }
};

using ImagePtr = std::unique_ptr<IMG, FreeWith<IMGFree>>;
using SamplePtr = std::unique_ptr<SMP, FreeWith<SMPFree>>;
using SoundFilePtr = std::unique_ptr<SAM, FreeWith<SAMFree>>;
using RasterPtr = std::unique_ptr<RASTER, FreeWith<RASTERFree>>;

}  // namespace zorptest
