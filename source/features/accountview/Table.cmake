# The register table controller, its view and model, and the scroll overlay.
