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
