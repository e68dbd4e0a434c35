/*
 * Defines the shared model pointer and request marker, both initially null.
 */
#include "editor/codemodel.h"

CodeModel *codeModel = nullptr;
const void *CodeModel::skippedRangesRequester = nullptr;

CodeModel::~CodeModel() = default;
