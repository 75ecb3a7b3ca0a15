# The register's search predicate and the menus of its commands.
