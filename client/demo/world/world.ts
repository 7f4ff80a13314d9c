import type { Account } from "../../core/service/catalogue/session";
import type { DemoAttemptService } from "../attempts/service";
import { createDemoSchool } from "./seed";
import { createDemoLabEvents, type DemoLabEvents } from "../labEvents";
import type { DemoAccount, DemoMembership, DemoSchoolData, Persona } from "./types";

// The signed-in account a request speaks for, with its memberships.
export interface Caller {
  account: DemoAccount;
  memberships: DemoMembership[];
}

export interface WorldOptions {
  now?: () => number;
  seedTime?: number;
  // How each area is filled when it is first used, by area name.
  seeds?: AreaSeeds;
}

/** Fills an area's state, made empty just before, with what the school holds at the start. */
export type AreaSeed = (world: DemoWorld) => void;
export type AreaSeeds = Readonly<Record<string, AreaSeed>>;

// The one school world behind every persona. It lives as long as the page (or the test server)
// and is never reset by a persona switch: what one persona writes, the others read.
export class DemoWorld {
  readonly data: DemoSchoolData;
  readonly now: () => number;
  // What the lab-events operation received, once per event id; the handler checks whose attempt.
  readonly labEvents: DemoLabEvents = createDemoLabEvents();
  // The oldest client version the demo service accepts; raise it to see the update screen.
  minimumVersion = "1.0.0";
  readonly platforms = new Set(["macos", "linux", "windows"]);
  private counter = 0;
  // Each area's own state, made on first use from the seed and what the personas did since.
  private readonly areas = new Map<string, unknown>();
  private readonly seeds: AreaSeeds;

  constructor(
    readonly attempts: DemoAttemptService,
    options: WorldOptions = {},
  ) {
    this.now = options.now ?? Date.now;
    this.seeds = options.seeds ?? {};
    this.data = createDemoSchool(options.seedTime ?? this.now());
  }

  /**
   * The state of one area of the school (questions, grading, people…), made once per world.
   * The area's seed runs once its state exists, so a seed may use the area's own operations, and
   * another area's seed may read it, without an area ever building itself.
   */
  area<T>(name: string, create: (world: DemoWorld) => T): T {
    if (!this.areas.has(name)) {
      this.areas.set(name, create(this));
      this.seeds[name]?.(this);
    }
    return this.areas.get(name) as T;
  }

  iso(ms: number = this.now()): string {
    return new Date(ms).toISOString();
  }

  newId(prefix: string): string {
    this.counter += 1;
    return `${prefix}_${this.now().toString(36)}${this.counter.toString(36).padStart(4, "0")}`;
  }

  accountOfPersona(persona: Persona): DemoAccount {
    const id = this.data.personas[persona];
    return this.data.accounts.find((a) => a.appUserId === id)!;
  }

  caller(appUserId: string): Caller | null {
    const account = this.data.accounts.find((a) => a.appUserId === appUserId);
    if (!account) return null;
    return { account, memberships: this.data.memberships.filter((m) => m.appUserId === appUserId) };
  }

  schoolName(schoolId: string): string {
    return schoolId === this.data.school.schoolId ? this.data.school.name : schoolId;
  }

  accountRecord(caller: Caller): Account {
    const a = caller.account;
    return {
      appUserId: a.appUserId,
      accountKind: a.accountKind,
      displayName: a.displayName,
      username: a.username,
      preferredLocale: a.preferredLocale,
      gate: a.gate,
      consentState: a.consentState,
      currentNoticeId: a.currentNoticeId,
      memberships: caller.memberships
        .filter((m) => m.status === "active")
        .map((m) => ({
          membershipId: m.membershipId,
          schoolId: m.schoolId,
          schoolName: this.schoolName(m.schoolId),
          role: m.role,
          capabilities: [...m.capabilities],
        })),
    };
  }

  // The caller's active membership in a school, or null when the school is not theirs.
  memberIn(caller: Caller, schoolId: string): DemoMembership | null {
    return caller.memberships.find((m) => m.schoolId === schoolId && m.status === "active") ?? null;
  }

  membership(membershipId: string): DemoMembership | undefined {
    return this.data.memberships.find((m) => m.membershipId === membershipId);
  }

  accountOf(membership: DemoMembership): DemoAccount {
    return this.data.accounts.find((a) => a.appUserId === membership.appUserId)!;
  }
}
