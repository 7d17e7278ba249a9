"""Reads the editor's tree over AT-SPI, as a screen reader does, and prints it as text: the
number of rows, then each row's name with the states a screen reader speaks for a tree item.
Usage: atspi_tree.py [ROWS]; with ROWS, only the first and the last rows."""
import sys
import time

import dbus

ACCESSIBLE = "org.a11y.atspi.Accessible"
PROPERTIES = "org.freedesktop.DBus.Properties"
# AtspiStateType: the bit of each state this check prints.
SPOKEN_STATES = {5: "collapsed", 9: "expandable", 10: "expanded", 12: "focused", 23: "selected", 25: "showing"}


def connect():
    session = dbus.SessionBus()
    address = session.get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(dbus_interface="org.a11y.Bus")
    return dbus.bus.BusConnection(str(address))


class Reader:
    def __init__(self, bus):
        self.bus = bus

    def call(self, ref, method, *args):
        return getattr(self.bus.get_object(ref[0], ref[1], introspect=False), method)(*args, dbus_interface=ACCESSIBLE)

    def property(self, ref, name):
        return self.bus.get_object(ref[0], ref[1], introspect=False).Get(ACCESSIBLE, name, dbus_interface=PROPERTIES)

    def children(self, ref):
        return [(str(name), path) for name, path in self.call(ref, "GetChildren")]

    def child(self, ref, index):
        name, path = self.call(ref, "GetChildAtIndex", index)
        return (str(name), path)

    def role(self, ref):
        return str(self.call(ref, "GetRoleName"))

    def states(self, ref):
        low, high = self.call(ref, "GetState")
        bits = int(low) | (int(high) << 32)
        return [name for bit, name in sorted(SPOKEN_STATES.items()) if bits & (1 << bit)]

    def find(self, ref, role, depth=0):
        if self.role(ref) == role:
            return ref
        if depth < 10:
            for child in self.children(ref):
                found = self.find(child, role, depth + 1)
                if found:
                    return found
        return None


def main():
    limit = int(sys.argv[1]) if len(sys.argv) > 1 else None
    reader = Reader(connect())
    registry = ("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
    tree = None
    deadline = time.time() + 10
    while tree is None and time.time() < deadline:
        for application in reader.children(registry):
            if str(reader.property(application, "Name")) == "menueditor":
                tree = reader.find(application, "tree")
        if tree is None:
            time.sleep(0.2)
    if tree is None:
        print("no tree")
        return 1
    count = int(reader.property(tree, "ChildCount"))
    print(f"{count} rows")
    shown = range(count) if limit is None or count <= limit else [*range(limit - 1), count - 1]
    for index in shown:
        row = reader.child(tree, index)
        print(f"{index} {reader.role(row)} {str(reader.property(row, 'Name'))}: {' '.join(reader.states(row))}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
