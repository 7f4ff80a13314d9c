import { vi } from "vitest";
import { fail, ok, type Result } from "../../result";
import type { Account, AccountMembership, Compatibility } from "../../service";
import { createDemoStore } from "../../store";
import type { AppDeps, ShellEvent, ShellEventListener } from "../appDeps";
import type { SessionDeps, SessionLocale } from "../sessionTypes";
import { fakeDeepLinks, fakeFlow } from "../../signin/testing/fakes";

export function membership(
  id: string,
  role: AccountMembership["role"] = "student",
  schoolId = `school-${id}`,
): AccountMembership {
  return { membershipId: id, schoolId, schoolName: `School ${id}`, role, capabilities: [] };
}

export function account(overrides: Partial<Account> = {}): Account {
  return {
    appUserId: "user-1",
    accountKind: "student",
    displayName: "Asha Patil",
    username: "asha",
    preferredLocale: "en",
    gate: null,
    consentState: null,
    currentNoticeId: null,
    memberships: [membership("m1")],
    ...overrides,
  };
}

/** Fake container members the session root uses; each call is also written to `log`. */
export function fakeSession() {
  const log: string[] = [];
  const listeners: ShellEventListener[] = [];
  const onlineListeners: ((online: boolean) => void)[] = [];
  const store = createDemoStore();
  const compatibility = vi.fn(async (): Promise<Result<Compatibility>> => {
    log.push("compatibility");
    return ok({ minimum: null, supported: true });
  });
  const me = vi.fn(async (): Promise<Result<Account>> => {
    log.push("me");
    return ok(account());
  });
  const isSignedIn = vi.fn(async () => {
    log.push("isSignedIn");
    return true;
  });
  const schoolLocale = vi.fn(async (): Promise<Result<string>> => {
    log.push("schoolLocale");
    return fail("NOT_FOUND", 404);
  });
  const flush = vi.fn(async () => {
    log.push("outbox.flush");
  });
  const deps = {
    api: {
      session: {
        compatibility,
        me,
        signOut: vi.fn(async () => ok(undefined)),
        setLocale: vi.fn(async () => ok(undefined)),
      },
    },
    store,
    identity: {
      tokens: { getToken: async () => "token" },
      isSignedIn,
      signInWithTicket: vi.fn(),
      completeSecondFactor: vi.fn(),
      signOut: vi.fn(async () => undefined),
    },
    labOutbox: { add: async () => undefined, pending: async () => 0, flush, setMember: vi.fn() },
    app: { platform: "linux", version: "1.0.0" },
    // The welcome screen listens for deep links and holds a sign-in flow as soon as it mounts.
    deepLinks: fakeDeepLinks(),
    signIn: fakeFlow(),
    shell: { config: vi.fn(), openWeb: vi.fn(async () => undefined) },
    demo: false,
    connectivity: {
      isOnline: () => true,
      subscribe: (listener: (online: boolean) => void) => {
        onlineListeners.push(listener);
        return () => onlineListeners.splice(onlineListeners.indexOf(listener), 1);
      },
    },
    onShellEvent: (listener: ShellEventListener) => {
      listeners.push(listener);
      return () => listeners.splice(listeners.indexOf(listener), 1);
    },
    schoolLocale: { get: schoolLocale },
    now: () => 0,
  } as unknown as SessionDeps["deps"] & Pick<AppDeps, "api">;

  const locale = {
    controller: {
      captureAccountRead: vi.fn(() => {
        log.push("captureAccountRead");
        return { epoch: 0, choice: 0, pending: false };
      }),
      acceptAccount: vi.fn(() => {
        log.push("acceptAccount");
      }),
      acceptSchoolLocale: vi.fn(() => {
        log.push("acceptSchoolLocale");
      }),
    },
    prepareCleanup: vi.fn(async () => {
      log.push("prepareCleanup");
    }),
    resetDevice: vi.fn(),
  } satisfies SessionLocale;

  const signOutProcedure = vi.fn(async () => {
    log.push("procedure");
    return null;
  });
  const readPointer = vi.fn(async () => {
    log.push("pointer");
    return null as { schoolId: string; attemptId: string } | null;
  });

  return {
    log,
    deps,
    locale,
    store,
    compatibility,
    me,
    isSignedIn,
    schoolLocale,
    flush,
    signOutProcedure,
    readPointer,
    emit: (event: ShellEvent) => {
      for (const listener of [...listeners]) listener(event);
    },
    goOnline: () => {
      for (const listener of [...onlineListeners]) listener(true);
    },
  };
}
