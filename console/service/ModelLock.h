// Holds the console model's lock for a scope.
#pragma once

#include "IMemAPI.h"

class ModelLock {
public:
    explicit ModelLock(const IMemAPI* model)
        : m_model(model)
    {
        m_model->MAPI_lock(true);
    }
    ~ModelLock() { m_model->MAPI_lock(false); }
    ModelLock(const ModelLock&) = delete;
    ModelLock& operator=(const ModelLock&) = delete;

private:
    const IMemAPI* m_model;
};

// Gives back every level of the model's lock that this thread holds, for the scope of a wait
// for the console: the console's reply is dispatched on the thread that delivers input, which
// needs the lock. The levels are taken again at the end of the scope.
class TModelLockRelease {
public:
    explicit TModelLockRelease(const class PluvoIMemAPI* model);
    ~TModelLockRelease();
    TModelLockRelease(const TModelLockRelease&) = delete;
    TModelLockRelease& operator=(const TModelLockRelease&) = delete;

private:
    const class PluvoIMemAPI* m_model;
    int m_levels;
};
