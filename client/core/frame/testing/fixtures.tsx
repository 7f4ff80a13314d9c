import { render } from "@testing-library/react";
import type { ComponentType, ReactElement } from "react";
import type { Connectivity } from "../../boot/appDeps";
import { I18nProvider } from "../../i18n/I18nProvider";
import { ok } from "../../result";
import type { Result } from "../../result";
import type { Account, NotificationList, SchoolProfile } from "../../service";
import { AppFrame } from "../AppFrame";
import type { FrameDeps } from "../deps";
import type { Member, Role } from "../member";
import type { RouteDescriptor, RouteRegistry, ScreenPropsOf } from "../registry";
import { screenOf } from "../RouteScreen";
import type { ScreenTable } from "../RouteScreen";

export const STUDENT: Member = {
  membershipId: "m-student",
  schoolId: "s1",
  schoolName: "Sahyadri Junior College",
  role: "student",
  capabilities: [],
};

export const TEACHER: Member = {
  membershipId: "m-teacher",
  schoolId: "s1",
  schoolName: "Sahyadri Junior College",
  role: "teacher",
  capabilities: ["content.author"],
};

export const ADMIN: Member = {
  membershipId: "m-admin",
  schoolId: "s1",
  schoolName: "Sahyadri Junior College",
  role: "school_admin",
  capabilities: ["school.admin"],
};

export const ACCOUNT: Account = {
  appUserId: "u1",
  accountKind: "staff",
  displayName: "Asha Patil",
  username: "asha.patil",
  preferredLocale: null,
  gate: null,
  consentState: null,
  currentNoticeId: null,
  memberships: [],
};

export function profileOf(overrides: Partial<SchoolProfile> = {}): SchoolProfile {
  return {
    schoolId: "s1",
    displayName: "Sahyadri Junior College",
    shortName: null,
    addressLine: null,
    district: null,
    boardAffiliation: null,
    udiseCode: null,
    contactEmail: null,
    contactPhone: null,
    currentAcademicYearId: null,
    academicYear: null,
    logo: null,
    logoHidden: false,
    logoHiddenReason: null,
    revision: 1,
    updatedAt: "2026-01-01T00:00:00Z",
    ...overrides,
  };
}

/** Connectivity the test switches by hand. */
export function manualConnectivity(initial = true): Connectivity & { set(online: boolean): void } {
  let online = initial;
  const listeners = new Set<(online: boolean) => void>();
  return {
    isOnline: () => online,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    set(value) {
      online = value;
      for (const listener of listeners) listener(value);
    },
  };
}

export interface FakeDepsOptions {
  platform?: string;
  demo?: boolean;
  account?: () => Promise<Result<Account>>;
  notifications?: () => Promise<Result<NotificationList>>;
  profile?: (schoolId: string) => Promise<Result<SchoolProfile>>;
  connectivity?: Connectivity;
  now?: () => number;
}

export function fakeDeps(options: FakeDepsOptions = {}) {
  const profile = vi.fn(options.profile ?? (async () => ok(profileOf())));
  const me = vi.fn(options.account ?? (async () => ok(ACCOUNT)));
  const list = vi.fn(options.notifications ?? (async () => ok({ notifications: [] })));
  const images = {
    src: vi.fn(async (url: string) => `local:${url}`),
    release: vi.fn(),
  };
  const deps: FrameDeps = {
    demo: options.demo ?? false,
    app: { platform: options.platform ?? "linux", version: "1.0.0" },
    api: { session: { me }, notifications: { list } },
    media: { profile: { get: profile } },
    images,
    connectivity: options.connectivity ?? manualConnectivity(),
    now: options.now ?? (() => Date.now()),
  };
  return { deps, profile, me, list, images };
}

/** Screens for a registry in a test, by role and route name ("all" for every role). */
export type TestScreens = Partial<Record<Role | "all", ScreenTable>>;

/** The registry with only the given screens; every other destination shows its placeholder. */
export function withScreens(routes: RouteRegistry, screens: TestScreens = {}): RouteRegistry {
  const overlay = (role: Role) => (descriptor: RouteDescriptor) => ({
    ...descriptor,
    screen:
      screenOf(screens[role] ?? {}, descriptor.name) ??
      screenOf(screens.all ?? {}, descriptor.name),
  });
  return {
    student: routes.student.map(overlay("student")),
    teacher: routes.teacher.map(overlay("teacher")),
    school_admin: routes.school_admin.map(overlay("school_admin")),
  };
}

const NOTIFICATIONS: RouteDescriptor = {
  name: "notifications",
  labelKey: "desktop.notifications.title",
  entry: { shortcut: "Mod+3", group: "more" },
};
const SETTINGS: RouteDescriptor = {
  name: "settings",
  labelKey: "desktop.settings.title",
  entry: { shortcut: "Mod+,", group: "more" },
};
const HOME_ENTRY: RouteDescriptor = {
  name: "home",
  labelKey: "desktop.nav.home",
  entry: { shortcut: "Mod+1" },
};

/** A few destinations of each role, enough for the frame's own tests. */
export const FRAME_ROUTES: RouteRegistry = {
  student: [
    HOME_ENTRY,
    { name: "practice", labelKey: "mobile.tabs.practice", entry: { shortcut: "Mod+4" } },
    { name: "results", labelKey: "mobile.tabs.progress", entry: { shortcut: "Mod+2" } },
    NOTIFICATIONS,
    SETTINGS,
  ],
  teacher: [
    HOME_ENTRY,
    {
      name: "tests",
      labelKey: "desktop.teacher.nav.tests",
      entry: { shortcut: "Mod+2", group: "marking" },
    },
    NOTIFICATIONS,
    SETTINGS,
  ],
  school_admin: [
    HOME_ENTRY,
    {
      name: "people",
      labelKey: "desktop.admin.nav.people",
      entry: { shortcut: "Mod+2", group: "people" },
    },
    {
      name: "roster",
      labelKey: "desktop.admin.nav.roster",
      entry: { shortcut: "Mod+5", group: "people" },
    },
    NOTIFICATIONS,
    SETTINGS,
  ],
};

export function renderInEnglish(ui: ReactElement) {
  return render(<I18nProvider initialLocale="en">{ui}</I18nProvider>);
}

/** `Roster` as the admin's roster screen inside the frame, so leaving it goes through the frame. */
export function renderAdminRosterInFrame(Roster: ComponentType<ScreenPropsOf<"roster">>) {
  const onSignOut = vi.fn();
  renderInEnglish(
    <AppFrame
      deps={fakeDeps().deps}
      member={ADMIN}
      canSwitch={false}
      onSwitchSchool={vi.fn()}
      onSignOut={onSignOut}
      initialRoute={{ name: "roster" }}
      routes={withScreens(FRAME_ROUTES, { school_admin: { roster: Roster } })}
    />,
  );
  return { onSignOut };
}
