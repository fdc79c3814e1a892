#!/bin/sh
# yx docker runs this file before it builds the image: put the steps that
# prepare the build context here.
