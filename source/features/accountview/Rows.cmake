# The register's row and tick cells, its header view and the picture cache.
