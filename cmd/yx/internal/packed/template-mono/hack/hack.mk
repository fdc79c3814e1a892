# Make targets of the project, run through the yx tool.
include $(dir $(lastword $(MAKEFILE_LIST)))hack-cli.mk

# The tag of the image: TAG when given, else the repository's description.
IMAGE_TAG = $(if $(TAG),$(TAG),$(shell git describe --dirty --always --tags --abbrev=8 2>/dev/null || echo latest))
# The kustomize overlay that deploy applies.
ENV ?= develop

# Upgrades the framework and the tool to their latest versions, fixing the code.
.PHONY: up
up: cli.install
	@yx up -a

# Builds the program with the settings of hack/config.yaml.
.PHONY: build
build: cli.install
	@yx build -ew

# Generates the controllers from the API definitions.
.PHONY: ctrl
ctrl: cli.install
	@yx gen ctrl

# Generates the data access, data object and entity files.
.PHONY: dao
dao: cli.install
	@yx gen dao

# Generates the enumeration tables.
.PHONY: enums
enums: cli.install
	@yx gen enums

# Generates the service interfaces from the logic packages.
.PHONY: service
service: cli.install
	@yx gen service

# Builds the docker image.
.PHONY: image
image: cli.install
	@yx docker -tn $(DOCKER_NAME):$(IMAGE_TAG) $(PUSH)

# Builds the docker image and pushes it.
.PHONY: image.push
image.push:
	@$(MAKE) image PUSH=-p

# Deploys the program to the cluster with kustomize and kubectl.
.PHONY: deploy
deploy:
	@set -e; \
	mkdir -p $(ROOT_DIR)/temp; \
	kustomize build $(ROOT_DIR)/manifest/deploy/kustomize/overlays/$(ENV) > $(ROOT_DIR)/temp/kustomize.yaml; \
	kubectl apply -f $(ROOT_DIR)/temp/kustomize.yaml; \
	kubectl patch -n $(NAMESPACE) deployment/$(DEPLOY_NAME) \
	  -p "{\"spec\":{\"template\":{\"metadata\":{\"labels\":{\"date\":\"$$(date +%s)\"}}}}}"

# Generates the Go files of the proto files.
.PHONY: pb
pb: cli.install
	@yx gen pb

# Generates the proto files of the database tables.
.PHONY: pbentity
pbentity: cli.install
	@yx gen pbentity
