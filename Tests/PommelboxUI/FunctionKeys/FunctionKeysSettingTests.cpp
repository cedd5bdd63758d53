/*
 * Tests the function-key setting and the external keyboard remapper against a simulated HID
 * system, ephemeral defaults and a manual clock. They cover how the mode is read (the HID
 * parameter first, then the global preference), how refused writes fail, and how keyboards are
 * mapped while standard mode is on and reset afterwards. They also cover the settle delay after a
 * keyboard is plugged in and how the record of mapped keyboards in defaults is used across
 * launches. Utility runs happen on a separate tool queue. drained() waits for that queue and
 * summarizes only the runs since its last call, tracked by seen.
 */
#include "PommelboxUI/FunctionKeys/FunctionKeysSetting.h"

#include <gtest/gtest.h>

#include <mutex>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/HID/HIDManager.h"
#include "Platform/HID/HIDSystemControl.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/Pro/HIDUtilRunner.h"
#include "PommelboxUI/FunctionKeys/ExternalKeyboardRemapper.h"
#include "PommelboxUI/FunctionKeys/FunctionKeyMode.h"

namespace pommelbox {
namespace {

using platform::PlistValue;

// Records every run of the utility; it runs on the remapper's queue.
class RecordingRunner final : public HIDUtilRunning {
 public:
  // Always reports success. The lock is needed because runs arrive on the remapper's tool queue
  // while the test thread reads them.
  bool run(const std::vector<std::string>& arguments) override {
    const std::lock_guard lock(mutex_);
    runs_.push_back(arguments);
    return true;
  }
  // Returns a copy taken under the lock, so callers never see the vector while a run is appending.
  std::vector<std::vector<std::string>> runs() const {
    const std::lock_guard lock(mutex_);
    return runs_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::vector<std::string>> runs_;
};

// One run as "<VendorID>:<ProductID> map|reset".
std::string summary(const std::vector<std::string>& arguments) {
  // Arguments 2 and 4 are the JSON device matching and the key mapping. Example: vendor 1133,
  // product 49948 with a non-empty UserKeyMapping gives "1133:49948 map".
  const PlistValue matching = *PlistValue::fromJSON(arguments.at(2));
  const PlistValue mapping = *PlistValue::fromJSON(arguments.at(4));
  // An empty UserKeyMapping array is a reset run.
  const bool maps = !mapping.member("UserKeyMapping")->array()->empty();
  return std::to_string(*matching.member("VendorID")->integerValue()) + ":" +
         std::to_string(*matching.member("ProductID")->integerValue()) + (maps ? " map" : " reset");
}

class FunctionKeysTest : public ::testing::Test {
 protected:
  // Binds the services' main thread to the test thread, so the main run loop and main queue run
  // here.
  FunctionKeysTest() { services.bindMainThread(); }

  std::shared_ptr<HIDUtilKeyboardRemapper> makeRemapper() {
    return std::make_shared<HIDUtilKeyboardRemapper>(HIDUtilKeyboardRemapper::Dependencies{
        .defaults = defaults,
        .hid = services.hid(),
        .mainRunLoop = services.mainRunLoop(),
        .mainQueue = services.mainQueue(),
        .runner = runner,
        .toolQueue = toolQueue,
    });
  }
  std::shared_ptr<FunctionKeysSetting> makeSetting() {
    // The fixture's remapper is replaced on every call, so tests inspect the remapper behind the
    // latest setting.
    remapper = makeRemapper();
    return std::make_shared<FunctionKeysSetting>(mode, remapper);
  }
  std::shared_ptr<platform::HIDDevice> plug(std::int64_t vendor, std::int64_t product,
                                            std::optional<std::string> transport = std::nullopt) {
    // A keyboard's properties, with the product name "Board". Transport is only added when one is
    // given.
    PlistValue::Dictionary properties{{platform::HIDSystem::propertyVendorID, vendor},
                                      {platform::HIDSystem::propertyProductID, product},
                                      {platform::HIDSystem::propertyProduct, "Board"},
                                      {platform::HIDSystem::propertyPrimaryUsagePage, 1},
                                      {platform::HIDSystem::propertyPrimaryUsage, 6}};
    if (transport) properties["Transport"] = *transport;
    return hid.attach(std::move(properties));
  }
  // Lets the watch report, waits out the settle delay, and drains the tool.
  std::vector<std::string> settle() {
    // Runs the main loop two seconds past now, which is longer than the settle delay (1.4 seconds
    // is not enough, as a later test shows), then collects what the tool ran.
    services.mainRunLoop().runUntil(clock.now() + 2);
    return drained();
  }
  std::vector<std::string> drained() {
    // An empty sync block waits until every queued run has finished.
    EXPECT_TRUE(toolQueue->sync([] {}));
    std::vector<std::string> out;
    const auto runs = runner->runs();
    // Only runs newer than seen are summarized, so each call reports what happened since the last.
    for (std::size_t i = seen; i < runs.size(); ++i) out.push_back(summary(runs[i]));
    seen = runs.size();
    return out;
  }
  PlistValue::Dictionary record() const {
    const auto value = defaults->object(HIDUtilKeyboardRemapper::recordKey);
    // A missing or non-dictionary record reads as {"absent": 0}. That keeps it distinct from an
    // empty record in comparisons.
    return value && value->dictionary() ? *value->dictionary() : PlistValue::Dictionary{{"absent", 0}};
  }
  void setRecord(PlistValue::Dictionary entries) {
    ASSERT_TRUE(defaults->set(HIDUtilKeyboardRemapper::recordKey, PlistValue(std::move(entries))));
  }
  static PlistValue ids(std::int64_t a, std::int64_t b) { return PlistValue(PlistValue::Array{a, b}); }

  // The manual clock starts at 100. Time only moves when the run loop is run until a later time.
  platform::ManualClock clock{100};
  platform::PlatformServices services{{.clock = &clock, .ephemeralDefaults = true}};
  // Test control of the simulated HID system behind the services.
  platform::HIDSystem::Control& hid = controlOf(*services.hid());
  std::shared_ptr<platform::DefaultsDomain> defaults = services.standardDefaults();
  std::shared_ptr<platform::DefaultsDomain> global = services.globalDefaults();
  // The live mode reads the HID system and the global defaults domain.
  std::shared_ptr<LiveFunctionKeyMode> mode = std::make_shared<LiveFunctionKeyMode>(services.hid(), global);
  std::shared_ptr<RecordingRunner> runner = std::make_shared<RecordingRunner>();
  std::shared_ptr<platform::DispatchQueue> toolQueue = std::make_shared<platform::DispatchQueue>("tool");
  std::shared_ptr<HIDUtilKeyboardRemapper> remapper;
  std::size_t seen = 0;
};

TEST_F(FunctionKeysTest, ReadingTheModeParameterFirstThenThePreference) {
  // Cases show the rule: with the service present and the parameter readable, the parameter
  // decides (0 is special, any other value standard). Otherwise a Boolean preference decides, and
  // with neither the mode is unknown.
  const struct {
    bool service;
    std::optional<std::uint32_t> parameter;  // none: reading it is refused
    std::optional<bool> preference;
    std::optional<bool> expected;
  } cases[] = {
      {true, 0, true, false},
      {true, 1, std::nullopt, true},
      {true, 2, false, true},  // any value but 0 is standard
      {false, 1, std::nullopt, std::nullopt},
      {false, 0, true, true},
      {true, std::nullopt, false, false},
      {true, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    hid.setSystemServicePresent(c.service);
    // A case without a parameter refuses reads, so the value 0 set below is never seen.
    hid.refuseParameterReads(c.parameter ? std::nullopt : std::optional(platform::hidReturn::notPermitted));
    hid.setParameter(LiveFunctionKeyMode::parameter, c.parameter.value_or(0));
    if (c.preference)
      ASSERT_TRUE(global->set(LiveFunctionKeyMode::preference, PlistValue(*c.preference)));
    else
      ASSERT_TRUE(global->remove(LiveFunctionKeyMode::preference));
    EXPECT_EQ(mode->standardFunctionKeys(), c.expected);
  }
  ASSERT_TRUE(global->set(LiveFunctionKeyMode::preference, PlistValue(std::int64_t{1})));
  // An integer 1 is not a Boolean preference, so the mode stays unknown.
  EXPECT_EQ(mode->standardFunctionKeys(), std::nullopt);  // a number is no Boolean
  // Every parameter connection opened for reading has been closed again.
  EXPECT_EQ(hid.openParameterConnections(), 0);
}

TEST_F(FunctionKeysTest, AnUnreadableModeKeepsStandardAndTouchesNoKeyboard) {
  hid.setParameter(LiveFunctionKeyMode::parameter, 1);
  // Parameter 1 at creation: standard and available.
  auto fn = makeSetting();
  EXPECT_TRUE(fn->standard());
  EXPECT_TRUE(fn->available());
  // The service goes away and there is no preference, so the mode becomes unreadable. That is not
  // a failure, and standard keeps its last value.
  hid.setSystemServicePresent(false);
  fn->refresh();
  EXPECT_FALSE(fn->available());
  EXPECT_FALSE(fn->failed());
  EXPECT_TRUE(fn->standard());
  // A Boolean preference makes the mode readable again without the service.
  ASSERT_TRUE(global->set(LiveFunctionKeyMode::preference, PlistValue(false)));
  fn->refresh();
  EXPECT_TRUE(fn->available());
  EXPECT_FALSE(fn->standard());

  // Unreadable at launch: the remapper stays untouched, nothing is written.
  ASSERT_TRUE(global->remove(LiveFunctionKeyMode::preference));
  // The mode is unreadable at launch. The existing one-entry record is neither run nor rewritten,
  // and the remapper is not enabled.
  setRecord({{"1133:49948", ids(1133, 49948)}});
  makeSetting();
  EXPECT_TRUE(drained().empty());
  EXPECT_EQ(record().size(), 1u);
  EXPECT_FALSE(remapper->isEnabled());
}

TEST_F(FunctionKeysTest, ARefusedWriteOnlyFails) {
  auto fn = makeSetting();
  ASSERT_TRUE(fn->available());
  drained();
  hid.refuseParameterWrites(platform::hidReturn::notPermitted);
  // A refused write sets failed and leaves standard, the preference and the keyboards untouched. A
  // keyboard plugged in afterwards is not mapped.
  fn->set(true);
  EXPECT_TRUE(fn->failed());
  EXPECT_FALSE(fn->standard());
  EXPECT_EQ(global->object(LiveFunctionKeyMode::preference), std::nullopt);
  plug(1133, 49948);
  EXPECT_TRUE(settle().empty());

  hid.refuseParameterWrites(std::nullopt);
  // Once writes are allowed, set writes both the global preference and the HID parameter.
  fn->set(true);
  EXPECT_FALSE(fn->failed());
  EXPECT_TRUE(fn->standard());
  EXPECT_EQ(global->boolOnly(LiveFunctionKeyMode::preference), true);
  EXPECT_EQ(hid.parameter(LiveFunctionKeyMode::parameter), 1u);

  hid.refuseParameterWrites(platform::hidReturn::notPermitted);
  fn->set(false);
  EXPECT_TRUE(fn->failed());
  // Refreshing clears a failure left by the last refused write.
  fn->refresh();
  EXPECT_FALSE(fn->failed());
}

TEST_F(FunctionKeysTest, TwoKeyboardsAreMappedWhileStandardAndResetAfterwards) {
  auto fn = makeSetting();
  plug(1133, 49948);
  plug(1008, 769);
  EXPECT_TRUE(settle().empty());  // registered, but the mode is not standard

  fn->set(true);
  // Runs come in record-key order, not plug order. The record keeps each keyboard's vendor and
  // product ids under "vendor:product".
  EXPECT_EQ(drained(), (std::vector<std::string>{"1008:769 map", "1133:49948 map"}));
  EXPECT_EQ(record(), (PlistValue::Dictionary{{"1008:769", ids(1008, 769)}, {"1133:49948", ids(1133, 49948)}}));

  fn->set(true);  // not skipped: the mode is written again and another pass runs
  // Two parameter writes: the repeated set(true) is written again.
  EXPECT_EQ(hid.parameterWrites(), 2);
  EXPECT_EQ(drained().size(), 2u);

  fn->set(false);
  // Leaving standard resets every recorded keyboard and empties the record.
  EXPECT_EQ(drained(), (std::vector<std::string>{"1008:769 reset", "1133:49948 reset"}));
  EXPECT_EQ(record(), PlistValue::Dictionary{});

  fn->set(false);  // an empty record: nothing runs, an empty record is written
  EXPECT_TRUE(drained().empty());
  EXPECT_EQ(record(), PlistValue::Dictionary{});
}

TEST_F(FunctionKeysTest, AnUnpluggedKeyboardIsStillResetFromTheRecord) {
  auto fn = makeSetting();
  auto board = plug(1133, 49948);
  EXPECT_TRUE(settle().empty());
  fn->set(true);
  EXPECT_EQ(drained(), (std::vector<std::string>{"1133:49948 map"}));
  // The keyboard is gone, but the record still holds it, so the reset runs anyway.
  hid.detach(board);
  fn->set(false);
  EXPECT_EQ(drained(), (std::vector<std::string>{"1133:49948 reset"}));
  EXPECT_EQ(record(), PlistValue::Dictionary{});
}

TEST_F(FunctionKeysTest, AKeyboardPluggedInAgainIsMappedAgainAfterTheSettleDelay) {
  hid.setParameter(LiveFunctionKeyMode::parameter, 1);
  // The parameter reads standard at launch, so the remapper is enabled and watches for keyboards.
  auto fn = makeSetting();  // launch in standard mode: the watch starts
  EXPECT_TRUE(remapper->isEnabled());
  auto board = plug(1133, 49948);
  // 1.4 seconds after plugging is still inside the settle delay, so nothing has run yet.
  services.mainRunLoop().runUntil(clock.now() + 1.4);
  EXPECT_TRUE(drained().empty());
  EXPECT_EQ(settle(), (std::vector<std::string>{"1133:49948 map"}));
  hid.detach(board);
  // Detached for five seconds, then plugged again: it is mapped again once the settle delay has
  // passed.
  services.mainRunLoop().runUntil(clock.now() + 5);
  plug(1133, 49948);
  EXPECT_EQ(settle(), (std::vector<std::string>{"1133:49948 map"}));
}

// A pass still due when the remapper goes (the app quitting) does nothing:
// it holds nothing of the remapper, whose watch must end before the HID
// system it watches.
TEST_F(FunctionKeysTest, APassDueOnceTheRemapperIsGoneDoesNothing) {
  hid.setParameter(LiveFunctionKeyMode::parameter, 1);
  auto fn = makeSetting();
  plug(1133, 49948);
  // One second in, the mapping pass is still waiting on the settle delay.
  services.mainRunLoop().runUntil(clock.now() + 1);
  ASSERT_TRUE(drained().empty()) << "the pass is still due";
  // The weak pointer shows the remapper is destroyed once the setting and the fixture let go. The
  // pending pass holds no strong reference to it.
  const std::weak_ptr<HIDUtilKeyboardRemapper> gone = remapper;
  fn.reset();
  remapper.reset();
  EXPECT_TRUE(gone.expired());
  // The pass comes due after the remapper is gone and runs nothing.
  EXPECT_TRUE(settle().empty());
}

TEST_F(FunctionKeysTest, VirtualAppleAndUnnumberedKeyboardsAreNeverRegistered) {
  auto fn = makeSetting();
  // Virtual transport is skipped, while USB and no transport are kept.
  plug(1133, 1, "Virtual");
  plug(1133, 2, "USB");
  plug(1133, 3);
  // Vendor 0x05AC is never registered.
  plug(0x05AC, 4);
  // A vendor id given as a string is not taken as a number, so this keyboard is skipped.
  hid.attach({{platform::HIDSystem::propertyVendorID, "1133"},
              {platform::HIDSystem::propertyProductID, 5},
              {platform::HIDSystem::propertyPrimaryUsagePage, 1},
              {platform::HIDSystem::propertyPrimaryUsage, 6}});
  // A keyboard without a product id is skipped.
  hid.attach({{platform::HIDSystem::propertyVendorID, 1133},
              {platform::HIDSystem::propertyPrimaryUsagePage, 1},
              {platform::HIDSystem::propertyPrimaryUsage, 6}});
  settle();
  std::vector<std::string> keys;
  // keyboards() yields its keys in order, so the comparison is exact.
  for (const auto& [key, profile] : remapper->keyboards()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"1133:2", "1133:3"}));
  // A keyboard's name comes from its product property.
  EXPECT_EQ(remapper->keyboards().at("1133:2").name, "Board");
}

TEST_F(FunctionKeysTest, LaunchingInSpecialModeResetsWhatAnEarlierRunRecorded) {
  // A record from an earlier run. A full id pair is reset, a short array falls back to the ids in
  // its key, and a non-array is skipped. A pair holding a string is skipped even though its key
  // would parse. An empty array whose key holds no ids is skipped.
  setRecord({
      {"1133:49948", ids(1133, 49948)},
      {"1008:769", PlistValue(PlistValue::Array{std::int64_t{1008}})},  // short: ids from the key
      {"damaged", PlistValue(std::string("x"))},
      {"1:2", PlistValue(PlistValue::Array{PlistValue(std::string("1")), PlistValue(std::int64_t{2})})},
      {"odd", PlistValue(PlistValue::Array{})},  // short, and no ids in its key
  });
  // The parameter defaults to 0, so this launch is in special mode. It resets the readable entries
  // and empties the record.
  makeSetting();
  EXPECT_EQ(drained(), (std::vector<std::string>{"1008:769 reset", "1133:49948 reset"}));
  EXPECT_EQ(record(), PlistValue::Dictionary{});

  setRecord({{"1133:49948", ids(1133, 49948)}});
  // A record that is not a dictionary runs nothing and is replaced by an empty record.
  ASSERT_TRUE(defaults->set(HIDUtilKeyboardRemapper::recordKey, PlistValue(std::string("not a record"))));
  makeSetting();
  EXPECT_TRUE(drained().empty());
  EXPECT_EQ(record(), PlistValue::Dictionary{});
}

TEST(FunctionKeysEphemeral, NeverAvailableAndEverySetFails) {
  // The ephemeral setting has no HID system behind it.
  auto fn = FunctionKeysSetting::ephemeral();
  EXPECT_FALSE(fn->available());
  EXPECT_FALSE(fn->standard());
  fn->set(true);
  EXPECT_TRUE(fn->failed());
  EXPECT_FALSE(fn->standard());
  EXPECT_FALSE(fn->available());
}

}  // namespace
}  // namespace pommelbox
