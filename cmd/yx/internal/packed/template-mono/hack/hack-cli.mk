# Installs the yx tool when it is missing: the release for this platform,
# downloaded only when the server answers with success, and installed only
# when it matches the SHA-256 published beside it.
YX_RELEASE = https://github.com/yondo/yx/releases/latest/download

.PHONY: cli.install
cli.install:
	@set -e; \
	if command -v yx >/dev/null 2>&1; then exit 0; fi; \
	name="yx_$$(go env GOOS)_$$(go env GOARCH)"; \
	dir=$$(mktemp -d); trap 'rm -rf "$$dir"' EXIT; \
	echo "downloading $(YX_RELEASE)/$$name"; \
	curl -fsSL -o "$$dir/$$name" "$(YX_RELEASE)/$$name"; \
	curl -fsSL -o "$$dir/$$name.sha256" "$(YX_RELEASE)/$$name.sha256"; \
	sum=$$(cut -d' ' -f1 "$$dir/$$name.sha256"); \
	echo "$$sum  $$dir/$$name" | sha256sum -c -; \
	chmod 0755 "$$dir/$$name"; \
	"$$dir/$$name" -y install
