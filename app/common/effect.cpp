/*
 * Implements only construction and destruction; the QObject parent deletes the effect.
 */
#include "common/effect.h"

Effect::Effect(QObject* parent)
    : QObject(parent)
{
}

Effect::~Effect() = default;
