import { roleCommands } from "../core/frame/commands";
import type { Role } from "../core/frame/member";
import { screenOf } from "../core/frame/RouteScreen";
import type { ScreenTable } from "../core/frame/RouteScreen";
import { adminScreens } from "../admin/routes";
import { studentScreens } from "../student/routes";
import { teachingScreens } from "../teaching/routes";
import { appRoutes } from "./routes";

// Screens of the core itself, which every role or several roles share.
const CORE_SCREENS = ["notifications", "settings", "help", "whatsNew", "announce"];

const ROLES: Role[] = ["student", "teacher", "school_admin"];

describe("every role's destinations", () => {
  it.each(ROLES)(
    "%s: names and shortcuts are unique, detail routes count as one of its entries",
    (role) => {
      const routes = appRoutes[role];
      const names = routes.map((descriptor) => descriptor.name);
      expect(new Set(names).size).toBe(names.length);
      expect(names).toContain("home");

      const shortcuts = roleCommands(routes).flatMap((command) => command.shortcut ?? []);
      expect(new Set(shortcuts).size).toBe(shortcuts.length);

      const entries = new Set(routes.filter((d) => d.entry).map((d) => d.name));
      for (const descriptor of routes) {
        if (descriptor.within !== undefined) expect(entries).toContain(descriptor.within);
      }

      // A back button opens its parent with the parameters both declare: the parent needs no
      // other, of no other kind.
      for (const child of routes.filter((d) => d.parent !== undefined)) {
        const parent = routes.find((d) => d.name === child.parent);
        expect(parent, `${child.name} → ${child.parent}`).toBeDefined();
        for (const [key, kind] of Object.entries(parent?.params ?? {})) {
          if (!kind.endsWith("?")) expect(child.params?.[key], `${child.name}.${key}`).toBe(kind);
        }
      }
    },
  );

  it.each<[Role, ScreenTable]>([
    ["student", studentScreens],
    ["teacher", teachingScreens],
    ["school_admin", { ...adminScreens, gallery: teachingScreens.gallery }],
  ])("%s: every destination has a screen and every screen a destination", (role, table) => {
    const own = appRoutes[role]
      .map((descriptor) => descriptor.name)
      .filter((name) => !CORE_SCREENS.includes(name));
    expect(own.filter((name) => !screenOf(table, name))).toEqual([]);
    expect(Object.keys(table).filter((name) => !own.includes(name))).toEqual([]);
  });
});
