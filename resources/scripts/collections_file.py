# Reads the collections the user keeps in the desktop's font manager application, from the
# file $XDG_CONFIG_HOME/font-manager/Collections.json (~/.config when XDG_CONFIG_HOME is not
# set). The program reads that file through its guarded reader (a regular file, opened without
# blocking, up to a limit) and hands its bytes to the scripts on their standard input: they
# never open the path themselves.
#
# The file holds {"entries": {name: collection}}; a collection holds "name", "families" (a list of
# family names) and "children" (collections inside it, as an object by name or as a list).
import json
import sys


def _members(container):
    if isinstance(container, dict):
        return [value for value in container.values() if isinstance(value, dict)]
    if isinstance(container, list):
        return [value for value in container if isinstance(value, dict)]
    return []


def _flatten(collection, out):
    out.append(collection)
    for child in _members(collection.get('children')):
        _flatten(child, out)


def read():
    """Every collection, each followed by the collections inside it; [] without a usable file."""
    try:
        data = json.loads(sys.stdin.buffer.read().decode('utf-8'))
    except (OSError, ValueError):
        return []
    if not isinstance(data, dict):
        return []
    found = []
    for collection in _members(data.get('entries')):
        _flatten(collection, found)
    return found


def name_of(collection):
    name = collection.get('name')
    return name if isinstance(name, str) else ''


def safe_name(collection):
    # One collection must stay one line of the list, so that positions agree with script 174:
    # a line end inside a name becomes a space.
    name = name_of(collection)
    for old in ('\r', '\n'):
        name = name.replace(old, ' ')
    return name


def all_families(collection):
    found = set()
    stack = [collection]
    while stack:
        current = stack.pop()
        families = current.get('families')
        if isinstance(families, list):
            found.update(' '.join(f.splitlines()).strip() for f in families if isinstance(f, str) and f.strip())
        stack.extend(_members(current.get('children')))
    return found
