import { createTaskTracker, QUICK_BOUND_MS, withinStartupBound } from "../boot/bounds";
import type { TaskTracker } from "../boot/bounds";
import type { Result } from "../result";
import { isLocale } from "./locale";
import type { Locale } from "./locale";

export const LOCALE_STORE_KEY = "vx.locale";

/** The part of the secure store that the controller needs. */
export interface LocaleStore {
  get(key: string): Promise<string | null>;
  set(key: string, value: string): Promise<void>;
}

export interface AccountLocale {
  appUserId: string;
  preferredLocale?: string | null;
}

/** Taken just before an account or school read starts. */
export interface ReadSnapshot {
  readonly epoch: number;
  readonly choice: number;
  readonly pending: boolean;
}

export interface LocaleControllerOptions {
  store: LocaleStore;
  /** The account write (`session.setLocale`). */
  saveAccountLocale: (locale: Locale) => Promise<Result<unknown>>;
  /** Sets the locale in force. */
  publish: (locale: Locale) => void;
  tracker?: TaskTracker;
  deviceReadLimitMs?: number;
}

export interface LocaleController {
  activate(): void;
  deactivate(): void;
  hydrateDevice(): Promise<void>;
  captureAccountRead(): ReadSnapshot;
  acceptAccount(account: AccountLocale, snapshot: ReadSnapshot): void;
  acceptSchoolLocale(
    userId: string,
    locale: string | null | undefined,
    snapshot: ReadSnapshot,
  ): void;
  choose(locale: Locale): Promise<Result<unknown> | null>;
  prepareCleanup(): Promise<void>;
  reset(locale: Locale): void;
}

interface ChoiceNote {
  epoch: number;
  choice: number;
  userId: string | null;
  locale: Locale;
}

export function createLocaleController(options: LocaleControllerOptions): LocaleController {
  const { store, saveAccountLocale, publish } = options;
  const tracker = options.tracker ?? createTaskTracker();
  const deviceReadLimitMs = options.deviceReadLimitMs ?? QUICK_BOUND_MS;

  let live = false;
  let locked = false;
  let userId: string | null = null;
  let epoch = 0;
  let choice = 0;
  let hydration = 0;
  let pendingChoice: number | null = null;
  let deviceChain: Promise<unknown> = Promise.resolve();
  let accountChain: Promise<unknown> = Promise.resolve();

  // Publishing a value from the account, the school or the user outranks a late device read.
  function publishHydrated(locale: Locale) {
    hydration += 1;
    publish(locale);
  }

  function invalidate() {
    locked = true;
    userId = null;
    epoch += 1;
    choice += 1;
    hydration += 1;
    pendingChoice = null;
  }

  function isCurrent(note: ChoiceNote): boolean {
    return (
      live && !locked && epoch === note.epoch && choice === note.choice && userId === note.userId
    );
  }

  // Each chain runs one write at a time, in order; a failed write never stops the chain.
  function enqueue<T>(chain: "device" | "account", write: () => Promise<T>): Promise<T> {
    const previous = chain === "device" ? deviceChain : accountChain;
    const next = tracker.run(() => previous.then(write, write));
    const settled = next.catch(() => undefined);
    if (chain === "device") deviceChain = settled;
    else accountChain = settled;
    return next;
  }

  return {
    activate() {
      live = true;
      locked = false;
      publish("en");
    },

    deactivate() {
      live = false;
      invalidate();
    },

    async hydrateDevice() {
      const startedAt = hydration;
      let stored: string | null;
      try {
        stored = await withinStartupBound(() => store.get(LOCALE_STORE_KEY), deviceReadLimitMs);
      } catch {
        return;
      }
      if (isLocale(stored) && live && !locked && hydration === startedAt) publish(stored);
    },

    captureAccountRead() {
      return { epoch, choice, pending: pendingChoice !== null };
    },

    acceptAccount(account, snapshot) {
      if (!live || locked || epoch !== snapshot.epoch) return;
      const preferred = account.preferredLocale;
      if (account.appUserId !== userId) {
        const hadAccount = userId !== null;
        userId = account.appUserId;
        epoch += 1;
        choice += 1;
        pendingChoice = null;
        if (isLocale(preferred)) publishHydrated(preferred);
        else if (hadAccount) publishHydrated("en");
        return;
      }
      if (choice !== snapshot.choice || snapshot.pending || pendingChoice !== null) return;
      if (isLocale(preferred)) publishHydrated(preferred);
    },

    acceptSchoolLocale(forUserId, locale, snapshot) {
      if (!live || locked || userId === null || userId !== forUserId) return;
      if (epoch !== snapshot.epoch || choice !== snapshot.choice) return;
      if (snapshot.pending || pendingChoice !== null) return;
      if (isLocale(locale)) publishHydrated(locale);
    },

    async choose(locale) {
      if (!live || locked || !isLocale(locale)) return null;
      choice += 1;
      const note: ChoiceNote = { epoch, choice, userId, locale };
      publishHydrated(locale);

      void enqueue("device", async () => {
        if (!isCurrent(note)) return;
        try {
          await store.set(LOCALE_STORE_KEY, locale);
        } catch {
          // The choice stays in force for this session; the next start falls back to the account.
        }
      });

      if (note.userId === null) return null;
      pendingChoice = note.choice;
      return enqueue("account", async (): Promise<Result<unknown> | null> => {
        if (!isCurrent(note)) return null;
        let result: Result<unknown>;
        try {
          result = await saveAccountLocale(locale);
        } catch {
          result = { ok: false, error: { code: "INTERNAL_ERROR", status: null } };
        }
        if (!isCurrent(note)) return null;
        if (result.ok && pendingChoice === note.choice) pendingChoice = null;
        return result;
      });
    },

    async prepareCleanup() {
      invalidate();
      await tracker.settle();
    },

    reset(locale) {
      invalidate();
      locked = false;
      if (live) publish(isLocale(locale) ? locale : "en");
    },
  };
}
