# Where the build puts the page; sourced by the page's scripts so they agree on it.
# shellcheck shell=bash disable=SC2034
page_dir_default="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/web"
