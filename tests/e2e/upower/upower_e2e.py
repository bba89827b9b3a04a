#!/usr/bin/env python3
"""End-to-end scenarios with UPower: the real tavrel reads the power state from python3-dbusmock's upower
template on a private system bus (no power-supply folder named), against a private Xvfb with openbox.

Usage: upower_e2e.py --tavrel PATH --window PATH [unittest arguments]
       upower_e2e.py --list
Runs under a Python 3 that has the dbus and dbusmock modules (Debian's python3-dbusmock).
"""
import os
import subprocess
import sys

import dbus
import dbusmock

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import tavrel_harness as harness  # noqa: E402

DISPLAY_DEVICE = "/org/freedesktop/UPower/devices/DisplayDevice"
DAEMON = "/org/freedesktop/UPower"
UPOWER = "org.freedesktop.UPower"
EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "examples")
# UPower's device type and states.
BATTERY = 2
CHARGING, DISCHARGING = 1, 2


class WithUPower(dbusmock.DBusTestCase, harness.Scenario):
    """The fixture power-supply folder of the harness says 87 % charging on mains; UPower says otherwise,
    so a title shows which one was read."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.start_system_bus()

    def setUp(self):
        super().setUp()
        self.daemon, upower = self.spawn_server_template("upower", {"OnBattery": False}, stdout=subprocess.DEVNULL)
        self.addCleanup(self.stop_daemon)
        self.upower = upower
        self.mock = dbus.Interface(upower, dbusmock.MOCK_IFACE)
        # type, state, percentage, energy, energy full, energy rate, time to empty, time to full, present,
        # icon, warning level
        self.mock.SetupDisplayDevice(BATTERY, CHARGING, 64.0, 32.0, 50.0, 18.0, 0, 1800, True,
                                     "battery-good-charging", 1)

    def stop_daemon(self):
        self.daemon.terminate()
        self.daemon.wait()

    def env(self, display=None):
        env = super().env(display)
        del env["TAVREL_POWER_SUPPLY_DIR"]
        env["DBUS_SYSTEM_BUS_ADDRESS"] = os.environ["DBUS_SYSTEM_BUS_ADDRESS"]
        return env

    def set_device(self, **properties):
        self.mock.SetDeviceProperties(DISPLAY_DEVICE, dbus.Dictionary(properties, signature="sv"))

    def test_title_follows_upowers_figures(self):
        editor, proc = self.spliced("Editor", "  - AC 64% Charging")
        self.set_device(Percentage=dbus.Double(71.0))
        self.expect_title(editor, "Editor  - AC 71% Charging")
        self.upower.Set("org.freedesktop.UPower", "OnBattery", True, dbus_interface=dbus.PROPERTIES_IFACE)
        self.set_device(State=dbus.UInt32(DISCHARGING), Percentage=dbus.Double(70.0))
        self.expect_title(editor, "Editor  - DC 70%")
        self.stop_with_second_launch(proc)
        self.assertEqual(editor.title(), "Editor")

    def test_script_sees_upowers_time_to_full(self):
        editor = self.window("Editor")
        editor.activate()
        proc = self.start(os.path.join(EXAMPLES, "charging.krv"))
        self.expect_title(editor, "Editor  - ⚡64% 0:30 to full")
        self.set_device(TimeToFull=dbus.Int64(4500))
        self.expect_title(editor, "Editor  - ⚡64% 1:15 to full")
        self.stop_with_second_launch(proc)

    def test_title_keeps_upowers_figures_whatever_another_client_sends(self):
        """Another client sends UPower's change signals, and a NameOwnerChanged giving itself UPower's name,
        both to tavrel's connection and to everyone; only UPower's own changes reach the title."""
        self.upower.Set(UPOWER, "OnBattery", True, dbus_interface=dbus.PROPERTIES_IFACE)
        self.set_device(State=dbus.UInt32(DISCHARGING), Percentage=dbus.Double(87.0))
        editor, proc = self.spliced("Editor", "  - DC 87%")

        impostor = dbus.bus.BusConnection(os.environ["DBUS_SYSTEM_BUS_ADDRESS"])
        driver = dbus.Interface(impostor.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus", introspect=False),
                                "org.freedesktop.DBus")
        tavrel = [name for name in driver.ListNames()
                  if name.startswith(":") and driver.GetConnectionUnixProcessID(name) == proc.pid]
        self.assertEqual(len(tavrel), 1)
        upower_owner = driver.GetNameOwner(UPOWER)

        def send(destination, path, interface, member, *args):
            message = dbus.lowlevel.SignalMessage(path, interface, member)
            if destination:
                message.set_destination(destination)
            message.append(*args)
            impostor.send_message(message)

        # First the changes alone, then with a claim of UPower's name before them. UPower's own change comes
        # after the forgeries: once the title shows it, they have been taken in.
        for claim, percentage in ((False, 86), (True, 85)):
            for destination in (tavrel[0], None):
                if claim:
                    send(destination, "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameOwnerChanged", UPOWER,
                         upower_owner, impostor.get_unique_name())
                send(destination, DISPLAY_DEVICE, dbus.PROPERTIES_IFACE, "PropertiesChanged", UPOWER + ".Device",
                     dbus.Dictionary({"Percentage": dbus.Double(3.0), "State": dbus.UInt32(CHARGING)},
                                     signature="sv"),
                     dbus.Array([], signature="s"))
                send(destination, DAEMON, dbus.PROPERTIES_IFACE, "PropertiesChanged", UPOWER,
                     dbus.Dictionary({"OnBattery": False}, signature="sv"), dbus.Array([], signature="s"))
            driver.GetId()  # the bus has passed everything on before UPower's own change
            self.set_device(Percentage=dbus.Double(percentage))
            self.expect_title(editor, f"Editor  - DC {percentage}%")
        self.stop_with_second_launch(proc)
        impostor.close()


if __name__ == "__main__":
    harness.main()
