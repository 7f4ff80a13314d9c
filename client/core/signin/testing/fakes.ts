import { vi } from "vitest";
import type { SecondFactorStrategy } from "../../identity/types";
import type { DeepLinkSource } from "../launchLinks";
import type { CallbackOutcome, CodeOutcome, SignInFlow, StartOutcome } from "../signInFlow";
import type { WelcomeDeps } from "../WelcomeScreen";

export interface FakeFlow extends SignInFlow {
  startOutcome: () => Promise<StartOutcome>;
  handleOutcome: (urls: readonly string[]) => Promise<CallbackOutcome>;
  codeOutcome: () => Promise<CodeOutcome>;
  offered: SecondFactorStrategy[];
}

export function fakeFlow(): FakeFlow {
  const flow: FakeFlow = {
    startOutcome: async () => "waiting",
    handleOutcome: async () => "ignored",
    codeOutcome: async () => "signed_in",
    offered: [],
    start: vi.fn(() => flow.startOutcome()),
    cancel: vi.fn(),
    isPending: false,
    handle: vi.fn((urls: readonly string[]) => flow.handleOutcome(urls)),
    submitCode: vi.fn(() => flow.codeOutcome()),
    get secondFactors() {
      return flow.offered;
    },
  };
  return flow;
}

export interface FakeDeepLinks extends DeepLinkSource {
  launch: string[];
  open(urls: string[]): void;
}

export function fakeDeepLinks(launch: string[] = []): FakeDeepLinks {
  const listeners = new Set<(urls: string[]) => void>();
  const links: FakeDeepLinks = {
    launch,
    current: vi.fn(async () => links.launch),
    onOpen(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    open(urls) {
      for (const listener of listeners) listener(urls);
    },
  };
  return links;
}

export function fakeWelcomeDeps(overrides: Partial<WelcomeDeps> = {}) {
  let online = true;
  const listeners = new Set<(online: boolean) => void>();
  const deps = {
    demo: false,
    signIn: fakeFlow(),
    deepLinks: fakeDeepLinks(),
    shell: { openWeb: vi.fn(async (_path: string) => undefined) },
    connectivity: {
      isOnline: () => online,
      subscribe(listener: (online: boolean) => void) {
        listeners.add(listener);
        return () => listeners.delete(listener);
      },
    },
    app: { version: "1.0.0" },
    ...overrides,
  };
  return {
    deps,
    setOnline(next: boolean) {
      online = next;
      for (const listener of listeners) listener(next);
    },
  };
}
