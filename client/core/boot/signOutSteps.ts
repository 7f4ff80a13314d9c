import { runSignOutProcedure, type SignOutChoice } from "../gates/signOut";
import type { Locale } from "../i18n/locale";
import type { DeviceRecords } from "./appParts";
import { withinStartupBound } from "./bounds";
import type { LeftUnsent, SessionDeps } from "./sessionTypes";

export const USER_SIGN_OUT: SignOutChoice = { keepPublic: false, reason: "user" };
export const ENDED: SignOutChoice = { keepPublic: false, reason: "session_ended" };

/** What a sign-out reads and sends on the device, for the member signed in when it began. */
export interface LeftOnDevice {
  options: SessionDeps;
  device: DeviceRecords;
  member: string | null;
  longMs: number;
}

export async function countLeft(left: LeftOnDevice): Promise<LeftUnsent> {
  const [unsent, events] = await Promise.all([countUnsent(left), countEvents(left)]);
  return { unsent, events };
}

// Lab mode notes that would go out under the member signing out; another member's wait for them.
async function countEvents({ options, member, longMs }: LeftOnDevice): Promise<number | null> {
  const { labOutbox } = options.deps;
  try {
    return await withinStartupBound(() => labOutbox.pending(member), longMs);
  } catch {
    return null;
  }
}

async function countUnsent({
  options,
  device,
  member,
  longMs,
}: LeftOnDevice): Promise<number | null> {
  try {
    const counter = options.unsent?.count ?? (() => device.countUnsent(options.deps.store, member));
    return await withinStartupBound(counter, longMs);
  } catch {
    return null;
  }
}

export function sendUnsent({ options, device, member }: LeftOnDevice): Promise<void> {
  return options.unsent?.send() ?? device.sendUnsent(options.deps, member);
}

/** The wipe itself; records of other members stay for them. */
export function signOutProcedureFor(
  options: SessionDeps,
  device: DeviceRecords,
  member: string | null,
): (choice: SignOutChoice) => Promise<Locale | null> {
  const { deps } = options;
  return (
    options.signOutProcedure ??
    ((given: SignOutChoice) =>
      runSignOutProcedure(
        {
          ...deps,
          keptOnInvoluntaryEnd: (key) => device.keptOnInvoluntaryEnd(key),
          keepOthers: () => device.othersRecords(deps.store, member),
        },
        given,
      ))
  );
}
