export { applyStoredPreferences, type StoredPreferences } from "./boot";
export {
  APPEARANCES,
  APPEARANCE_EVENT,
  APPEARANCE_KEY,
  isAppearance,
  nextAppearance,
  readAppearance,
  setAppearance,
  useAppearance,
} from "./appearance";
export { DEFAULT_READING, READING_KEY, TEXT_SIZES, readReading, writeReading } from "./reading";
export {
  FEEDBACK_KEY,
  NOTE_MAX,
  NOTES_KEPT,
  addNote,
  deleteNote,
  notesText,
  readNotes,
  type FeedbackNote,
  type NotesChange,
} from "./feedback";
export {
  ReadingControls,
  useReadingPreferences,
  type ReadingControlsProps,
} from "./ReadingControls";
export {
  SettingsScreen,
  privacyPath,
  type SettingsDeps,
  type SettingsScreenProps,
} from "./SettingsScreen";
export { HelpScreen, type HelpScreenProps } from "./HelpScreen";
export { FeedbackNotes, systemClipboard, type ClipboardWriter } from "./FeedbackNotes";
export { WhatsNewScreen } from "./WhatsNewScreen";
export { settingsRoute, helpRoute, whatsNewRoute } from "./routes";
export type { PreferenceStorage } from "../store/webStorage";
