#pragma once
// The context's host functions: small adapters over the host's callbacks,
// each installed only when the host gave its callback, so that an empty
// function tells the screens that the host lacks the feature.

struct ApiInstance;

namespace orv::api {

// Fills the context's host functions from the handle's callback table.
void installHostFunctions(ApiInstance& h);

}  // namespace orv::api
