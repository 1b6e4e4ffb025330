#pragma once
// Registration of every content record class with the resource loader, so that ".res.json" files
// can name them in "type". Call once before loading content (idempotent).

namespace kel {

void register_content_types();

}  // namespace kel
