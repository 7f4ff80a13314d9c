import { withinStartupBound, QUICK_BOUND_MS } from "../boot/bounds";
import type { Identity } from "../identity/types";
import { isLocale, type Locale } from "../i18n/locale";
import { LANGUAGE_HINT_KEY } from "../i18n/languageHint";
import { LOCALE_STORE_KEY } from "../i18n/localeController";
import type { ApiSlice } from "../service";
import type { KeyValueStore } from "../store";

/**
 * "user": the person at the keyboard signed out; everything this app stored goes.
 * "session_ended": the session ended without them (401, inactive account, no identity at start);
 * answers and integrity events the service does not have yet stay on the device.
 */
export type SignOutReason = "user" | "session_ended";

export interface SignOutChoice {
  keepPublic: boolean;
  reason: SignOutReason;
}

export interface WebStorages {
  local: Storage | null;
  session: Storage | null;
}

export interface SignOutProcedureDeps {
  api: ApiSlice<{ session: "signOut" }>;
  store: KeyValueStore;
  identity: Pick<Identity, "signOut" | "tokens">;
  /** Keys an involuntary end leaves in place; the roles that wrote them decide. */
  keptOnInvoluntaryEnd(key: string): boolean;
  webStorage?: WebStorages;
  /** Keys holding records another member left here (kept answers of an ended session); they stay. */
  keepOthers?: () => Promise<(key: string) => boolean>;
}

export const SIGN_OUT_INCOMPLETE = "SIGN_OUT_INCOMPLETE";

const PUBLIC_WEB_KEYS = [
  "vx-desktop-appearance",
  "vx.reading.v1",
  "vx-desktop-sidebar",
  LANGUAGE_HINT_KEY,
];

function pageStorages(): WebStorages {
  const pick = (get: () => Storage): Storage | null => {
    try {
      return get();
    } catch {
      return null;
    }
  };
  return {
    local: typeof window === "undefined" ? null : pick(() => window.localStorage),
    session: typeof window === "undefined" ? null : pick(() => window.sessionStorage),
  };
}

function copyPublicPreferences(local: Storage | null): Map<string, string> {
  const kept = new Map<string, string>();
  for (const key of PUBLIC_WEB_KEYS) {
    try {
      const value = local?.getItem(key);
      if (value !== null && value !== undefined) kept.set(key, value);
    } catch {
      // A storage that cannot be read has nothing to keep.
    }
  }
  return kept;
}

function clearOwnWebKeys(storage: Storage | null) {
  if (!storage) return;
  try {
    const own: string[] = [];
    for (let index = 0; index < storage.length; index += 1) {
      const key = storage.key(index);
      if (key !== null && (key.startsWith("vx.") || key.startsWith("vx-desktop-"))) own.push(key);
    }
    for (const key of own) storage.removeItem(key);
  } catch {
    // Web storage refused; the secure store's wipe already decided whether this sign-out holds.
  }
}

function restorePreferences(local: Storage | null, kept: Map<string, string>) {
  for (const [key, value] of kept) {
    try {
      local?.setItem(key, value);
    } catch {
      // A preference that cannot be restored falls back to its default.
    }
  }
}

/**
 * What a session that ended without the user leaves in the page's storages: the device's
 * preferences only. A demo that starts on its welcome, with nobody to sign out, clears them so.
 */
export function clearSessionWebKeys(web: WebStorages = pageStorages()) {
  const kept = copyPublicPreferences(web.local);
  clearOwnWebKeys(web.local);
  clearOwnWebKeys(web.session);
  restorePreferences(web.local, kept);
}

// A failed wipe is followed by removing every key one by one; only an empty store (apart from
// what an involuntary end keeps, and what other members left) counts as signed out.
async function clearStore(
  store: KeyValueStore,
  reason: SignOutReason,
  keptOnInvoluntaryEnd: (key: string) => boolean,
  keepOthers?: () => Promise<(key: string) => boolean>,
): Promise<boolean> {
  let others: (key: string) => boolean = () => false;
  try {
    others = (await keepOthers?.()) ?? others;
  } catch {
    // Nothing is known to belong to anyone else.
  }
  const goes = (key: string) => !others(key) && (reason === "user" || !keptOnInvoluntaryEnd(key));
  let anyKept = false;
  if (keepOthers) {
    try {
      anyKept = (await store.keys()).some(others);
    } catch {
      anyKept = false;
    }
  }
  if (reason === "user" && !anyKept) {
    try {
      await store.wipe();
      return true;
    } catch {
      // Fall through to removing the keys one by one.
    }
  }
  try {
    for (const key of (await store.keys()).filter(goes)) {
      try {
        await store.remove(key);
      } catch {
        // Checked below: whatever is left fails the sign-out.
      }
    }
    return (await store.keys()).filter(goes).length === 0;
  } catch {
    return false;
  }
}

/** Cleans the device; answers the kept locale, or rejects when the store could not be emptied. */
export async function runSignOutProcedure(
  deps: SignOutProcedureDeps,
  choice: SignOutChoice,
): Promise<Locale | null> {
  const web = deps.webStorage ?? pageStorages();
  let keptLocale: Locale | null = null;
  let keptWeb = new Map<string, string>();
  if (choice.keepPublic) {
    try {
      const stored = await withinStartupBound(
        () => deps.store.get(LOCALE_STORE_KEY),
        QUICK_BOUND_MS,
      );
      keptLocale = isLocale(stored) ? stored : null;
    } catch {
      keptLocale = null;
    }
    keptWeb = copyPublicPreferences(web.local);
  }

  // Without a session there is nothing for the service to end; the call would only come back
  // 401, and that answer starts a sign-out of its own.
  try {
    const token = await withinStartupBound(() => deps.identity.tokens.getToken(), QUICK_BOUND_MS);
    if (token) await deps.api.session.signOut();
  } catch {
    // The service's answer does not change what the device must do.
  }
  try {
    await deps.identity.signOut();
  } catch {
    // The local wipe goes on whatever the identity provider said.
  }

  const cleared = await clearStore(
    deps.store,
    choice.reason,
    deps.keptOnInvoluntaryEnd,
    deps.keepOthers,
  );

  clearOwnWebKeys(web.local);
  clearOwnWebKeys(web.session);
  if (keptLocale !== null) {
    try {
      await deps.store.set(LOCALE_STORE_KEY, keptLocale);
    } catch {
      // The language then starts as English next time; nothing else depends on it.
    }
  }
  restorePreferences(web.local, keptWeb);

  if (!cleared) throw new Error(SIGN_OUT_INCOMPLETE);
  return keptLocale;
}
